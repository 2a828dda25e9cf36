// Local file URIs ("file:///home/me/a%20b.txt"), as the desktop's clipboard,
// drag and drop and launchers write them. Pure text work: never blocks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace olvane::platform {

// "/home/me/a b.txt" -> "file:///home/me/a%20b.txt": every byte outside the
// unreserved characters, "/" and the sub-delimiters is percent-encoded, so
// names that are not UTF-8 travel unchanged.
[[nodiscard]] std::string file_uri(std::string_view posix_path);

// The raw POSIX path of a "file:" URI with no host or "localhost",
// percent-decoded; none for any other text.
[[nodiscard]] std::optional<std::string> file_uri_path(std::string_view uri);

}  // namespace olvane::platform
