// The mark a file gets when it was downloaded from the internet: the Linux
// stand-in for the Zone.Identifier stream is the extended attribute
// "user.xdg.origin.url" that browsers and download tools set on what they
// save.
//
// Reads the attribute's size only, never the file's data. Blocks briefly on
// the file system (blocking pool); any thread.
#pragma once

#include <string>

namespace olvane::platform {

inline constexpr char kDownloadOriginAttribute[] = "user.xdg.origin.url";

// True when `posix_path` (followed through links) carries the attribute; any
// failure (no such file, no attribute, a file system without user
// attributes) gives false.
[[nodiscard]] bool has_download_origin(const std::string& posix_path);

}  // namespace olvane::platform
