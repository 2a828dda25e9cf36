// The pixel size of an image file, read from its header without decoding the
// pixels, for image previews. Blocks on the file system (blocking pool).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace olvane::preview {

// (width, height) of the regular file `posix_path`, with the decoder that the
// lower-case `extension` names (png, jpg, jpeg, gif, webp, bmp, ico; the
// content is not sniffed). None for any other extension, a file that cannot
// be opened or a header that cannot be read.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> probe_image_size(
    const std::string& posix_path, std::string_view extension);

}  // namespace olvane::preview
