// Copying phone files into a cloud folder (mirtal_transfer_to_cloud): each
// file passes through memory only, from its checked download to its upload,
// one at a time. So that a large file cannot exhaust the memory, a file is
// refused before its download when it is larger than 2 GiB or than half the
// memory available, and a phone sending more than that fails the download.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cloud/cloud_manager.h"
#include "mirtal/mirtal_manager.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

inline constexpr std::uint64_t kCloudTransferLimit = 2ull << 30;

// Whether a folder id can go into a provider's address as it is: no "/",
// "?", "#", ":", "%", "\" nor white space (those would reach another item or
// another route).
[[nodiscard]] bool is_plain_folder_id(std::string_view id);

// Uploads each phone file of `phone_paths` ("mirtal://file/<id>"; anything
// else is passed over) into the folder `dest_cloud_path` ("gdrive://<id>",
// "onedrive://<id>", "root" for the drive's root) and returns how many went
// up. The destination and the token are worked out after each download. The
// first failing file ends the call with the download's text, "El archivo
// '{}' ocupa {} bytes y no cabe en memoria (límite {} bytes)", "Destino en
// la nube inválido", the token's text, the media type's text (Drive), "Error
// subiendo '{}' a Drive: {}", "Error subiendo '{}' a OneDrive: {}", "Google
// Drive rechazó subida: {}" or "OneDrive rechazó subida: {}"; once files
// went up before it, the text begins "{uploaded} de {phone files named}
// copiados; " (mirtal/partial_transfer.h). No event.
runtime::Task<Result<std::uint64_t>> mirtal_transfer_to_cloud(MirtalManager manager,
                                                              cloud::CloudManager cloud,
                                                              std::vector<std::string> phone_paths,
                                                              std::string dest_cloud_path);

}  // namespace olvane::mirtal
