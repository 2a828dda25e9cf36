// The recently used items of the home view: the files and folders the user
// recently opened, from the desktop's list of recently used files (newest
// first), without temporary or application-data targets and without targets
// that no longer exist.
//
// Reads the disk and blocks (a thread of its own or the blocking pool); never
// fails: a list that cannot be read gives no items.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "home/activity_item.h"
#include "platform/path_map.h"

namespace olvane::home {

inline constexpr std::size_t kMostRecentExamined = 48;

// True for targets the list never shows, tested on the fully lower-cased
// Windows path: temporary and application-data places ("\appdata\",
// "\temp\", and on Linux "\.cache\", "\.local\share\", "\.config\",
// "c:\tmp\", "c:\var\tmp\") and ".lnk" or ".tmp" files.
[[nodiscard]] bool is_excluded_recent_target(std::string_view lower_path);

// At most `limit` items with source "windows-recent", ordered by the time
// they were last used, newest first; at most min(2 × limit, 48) recent files
// are examined, and a target used several times counts once, at its newest
// use.
[[nodiscard]] std::vector<ActivityItem> collect_windows_recent(const platform::PathMap& drives,
                                                               std::size_t limit);

}  // namespace olvane::home
