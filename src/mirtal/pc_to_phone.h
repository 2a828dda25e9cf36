// Sending local files to the phone (mirtal_upload_to_phone): one restore
// request per regular file, its bytes streamed from the disk with the length
// the file had when opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "mirtal/mirtal_manager.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

// Sends each regular file of `local_paths` (Windows paths; anything else is
// passed over) as POST "/api/restore?name=<percent-encoded name>" and
// returns how many the phone accepted; then, always, refetches the manifest
// and sends "mirtal-status-changed". The first failing file ends the call,
// with no refresh, with "El móvil Mirtal no está conectado", "No se pudo leer
// '{}': {}" (also for a file that shrinks while it is sent; one that grows is
// sent at its first length), "Error enviando '{}' al móvil: {}" or "El móvil
// rechazó '{}': {}"; once the phone accepted files before it, the text
// begins "{accepted} de {regular files} copiados; "
// (mirtal/partial_transfer.h).
runtime::Task<Result<std::uint64_t>> mirtal_upload_to_phone(MirtalManager manager,
                                                            bridge::AppHandle app,
                                                            std::vector<std::string> local_paths);

}  // namespace olvane::mirtal
