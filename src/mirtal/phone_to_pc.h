// Copying phone files into a local folder (mirtal_download_to_local): each
// file is streamed into an unnamed file of the folder while it is hashed,
// then given the first free name, and, when the phone may free its copy,
// flushed to the disk before the phone is told where it went.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "json/writer.h"
#include "mirtal/mirtal_manager.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

struct MirtalDownloadResult {
  std::uint64_t transferred = 0;  // files written
  std::uint64_t freed = 0;        // offloads the phone accepted
  std::uint64_t skipped = 0;      // entries that name no phone file
};

void write_download_result(olvane::json::Writer& writer, const MirtalDownloadResult& result);

// Downloads the files of `paths` ("mirtal://file/<id>") one after another
// into the Windows folder `dest_dir` (created when missing). Nothing already
// there is ever replaced, and a file that fails leaves nothing behind. With
// `free_from_phone` each written file is confirmed to the phone; when the
// phone accepted at least one, the manifest is refetched and
// "mirtal-status-changed" sent. A file whose announced size is more than the
// folder's volume has free is not fetched at all. The first failing file
// ends the call with "El móvil Mirtal no está conectado", "No se pudo abrir
// carpeta destino: {}", "No hay espacio suficiente en '{folder}' para
// '{name}' ({size} bytes)", the download's text (phone_api.h) or "Error
// guardando '{}': {}"; once files were written before it, the text begins
// "{written} de {phone files named} copiados; " (mirtal/partial_transfer.h).
runtime::Task<Result<MirtalDownloadResult>> mirtal_download_to_local(MirtalManager manager,
                                                                     bridge::AppHandle app,
                                                                     std::vector<std::string> paths,
                                                                     std::string dest_dir,
                                                                     bool free_from_phone);

// fetch_manifest (its failure ignored), then the status without a USB scan,
// sent as "mirtal-status-changed".
runtime::Task<void> refresh_phone_status(MirtalManager manager, bridge::AppHandle app);

}  // namespace olvane::mirtal
