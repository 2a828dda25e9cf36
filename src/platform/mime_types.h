// MIME types by file extension: the Linux stand-in for the registry's
// Content Type values, from the system's MIME table /etc/mime.types.
//
// The table is read once, on the first call (a short file read), and then
// answered from memory; any thread.
#pragma once

#include <string>
#include <string_view>

namespace olvane::platform {

// The first type that the table lists for `extension` (compared without
// regard to case): "png" -> "image/png", "MP4" -> "video/mp4".
// "application/octet-stream" for an empty extension, one the table does not
// list, or when the table cannot be read.
[[nodiscard]] std::string mime_type_for_extension(std::string_view extension);

}  // namespace olvane::platform
