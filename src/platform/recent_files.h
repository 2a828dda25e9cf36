// The files the user recently opened: the Linux stand-in for the shortcuts
// of the Windows Recent folder is the desktop's recently-used.xbel, read with
// GLib's GBookmarkFile. Each bookmark of a file:// target plays one
// shortcut: its target, and the bookmark's modification time as the
// shortcut's last-write time.
//
// Reading parses the whole file and blocks (blocking pool); any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace olvane::platform {

struct RecentFile {
  std::string posix_path;  // the target's raw bytes
  // The bookmark's modification time as Unix milliseconds; 0 when it is
  // missing or before 1970.
  std::int64_t modified_ms = 0;
};

// $XDG_DATA_HOME/recently-used.xbel (else ~/.local/share/recently-used.xbel);
// none when the home folder is unknown.
[[nodiscard]] std::optional<std::string> recent_files_list_path();

// The bookmarks of the list at `xbel_path` whose target is a local file
// (file:// URIs), in the file's order; none when the file cannot be read or
// parsed. Bookmarks of other schemes are left out.
[[nodiscard]] std::optional<std::vector<RecentFile>> read_recent_files(
    const std::string& xbel_path);

}  // namespace olvane::platform
