// Previews of phone files: a text file comes back with its start, an image,
// PDF, video or song is fetched once into the RAM cache and handed to the page
// as a stream address on the olvane-mirtal scheme, anything else is described
// without content. The files are found in the cached manifest, which a
// preview never refreshes.
//
// Asynchronous: the download runs on the caller's task; no lock is held
// across it.
#pragma once

#include <cstdint>
#include <string>

#include "mirtal/mirtal_manager.h"
#include "platform/result.h"
#include "preview/file_preview.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

// Files above this many bytes (by the manifest) are described, not fetched;
// no preview download keeps more than this either.
inline constexpr std::uint64_t kPhonePreviewLimit = 26'214'400;
inline constexpr std::uint64_t kPhoneTextLimit = 262'144;

// Where the page reads the in-memory previews.
struct PhoneStreamOrigins {
  std::string scheme;  // the olvane-mirtal origin, e.g. "olvane-mirtal://localhost"
  std::string media;   // where video and audio play from; empty: `scheme`
};

// The FilePreview of the phone file "mirtal://file/<id>" (`path` as the
// caller received it, blanks around it allowed): path as given, name, size
// and time from the manifest, created_ms 0. Above kPhonePreviewLimit bytes:
// kind "binary", mime "<type> (Móvil · >25 MB, cópialo a tu PC para
// abrirlo)", nothing downloaded. Text: its first kPhoneTextLimit bytes as
// UTF-8 (bad sequences as U+FFFD), truncated when more arrived. Image, PDF,
// video, audio: a new key in the RAM cache and stream_url
// "<origin>/ram?key=<key>". Fails with "Ruta de archivo Mirtal inválida",
// "Archivo no encontrado en el móvil" or the download's own text (a phone
// sending more than kPhonePreviewLimit bytes fails it).
[[nodiscard]] runtime::Task<Result<preview::FilePreview>> preview_phone_file(
    MirtalManager manager, std::string path, PhoneStreamOrigins origins);

}  // namespace olvane::mirtal
