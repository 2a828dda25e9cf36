// The small JPEG a phone listing shows for a picture, made on the PC from the
// phone file's bytes. CPU work only: run it on the blocking pool.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace olvane::mirtal {

// Only files of this many bytes (by the manifest) are turned into thumbnails.
inline constexpr std::uint64_t kThumbnailSourceMin = 1;
inline constexpr std::uint64_t kThumbnailSourceMax = 16'777'216;

// The picture in `bytes` (its format recognised from the content, a JPEG
// turned upright by its EXIF orientation) fitted into 320 by 320 by area
// averaging (a smaller one enlarged), as 8-bit RGB (alpha dropped) baseline
// JPEG at quality 75. Fails with "Imagen demasiado grande para miniatura
// rápida" for pixels beyond the decoder's bound, "Imagen no reconocida" for
// bytes no decoder reads and "No se pudo codificar la miniatura".
[[nodiscard]] Result<std::string> make_phone_thumbnail(const std::string& bytes);

}  // namespace olvane::mirtal
