// The phone's file API as every phone operation uses it: refreshing the
// cached manifest and downloading one file with its SHA-256 check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mirtal/manifest.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

struct MirtalManager;

// GET /api/info (refreshes the stored session's sizes when the body is an
// object; failures ignored), then GET /api/manifest, whose records replace
// the cached manifest whole; the session's file_count becomes their number.
// Fails with "El móvil Mirtal no está conectado", "Error leyendo archivos
// del móvil: {}", "Error /api/manifest: HTTP {}" or the reader's text (a
// body that is not JSON, or one over 64 MiB); the cache then stays as it was.
runtime::Task<Result<void>> fetch_manifest(MirtalManager manager);

// Takes each piece of a download as it arrives; a text aborts the download
// with it.
using DownloadSink = std::function<std::optional<std::string>(std::string_view chunk)>;

struct PhoneDownload {
  ManifestFile file;   // the manifest entry as it was found
  std::string sha256;  // of the bytes received, lower-case hex
  std::uint64_t size = 0;
};

// Downloads the manifest file `id` into `sink`, hashing as the bytes arrive:
// the sink never gets more than the manifest's size, and the body must be
// that size exactly; the digest must match "x-file-sha256" when the phone
// sends one and the manifest's sha256 when it has one. On any failure the
// caller drops what the sink received (an integrity failure included: those
// bytes must never be used). Fails with "El móvil Mirtal no está
// conectado", "Archivo no encontrado en el manifiesto del móvil", "Error
// descargando '{}' del móvil: {}", "El móvil devolvió HTTP {} al descargar
// '{}'", the sink's text, "El móvil envió más de los {size} bytes anunciados
// para '{}': la descarga se descartó", "El móvil envió {n} de los {size}
// bytes anunciados para '{}': la descarga se descartó", or "Integridad
// SHA-256 fallida para '{}': la descarga se descartó por seguridad".
runtime::Task<Result<PhoneDownload>> download_phone_file(MirtalManager manager, std::string id,
                                                         DownloadSink sink);

// The same into memory, failing once more than `limit` bytes arrive.
struct PhoneFileBytes {
  PhoneDownload download;
  std::string bytes;
};
runtime::Task<Result<PhoneFileBytes>> download_phone_file_to_memory(MirtalManager manager,
                                                                    std::string id,
                                                                    std::uint64_t limit);

}  // namespace olvane::mirtal
