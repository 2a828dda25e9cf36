// Thumbnails of files the preview code cannot decode itself (videos,
// documents, other pictures), from the desktop's thumbnail cache and
// thumbnailers. Blocks on the file system and on helper programs (blocking
// pool).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "preview/image_fit.h"

namespace olvane::preview {

// The desktop's thumbnail of the regular file `posix_path`, open as `fd`
// (what a thumbnailer reads), as a JPEG of at most 320 by 320 (a larger one
// is fitted into the box, a smaller one kept as it is). Translucent pixels
// are blended over the background (20, 20, 22) unless every pixel is fully
// opaque or fully transparent.
[[nodiscard]] std::optional<EncodedImage> shell_thumbnail(const std::string& posix_path, int fd,
                                                          std::int64_t modified_ms);

// The RGBA (8-bit) picture as 8-bit RGB by the rule above.
[[nodiscard]] Picture flatten_shell_picture(const Picture& rgba8);

}  // namespace olvane::preview
