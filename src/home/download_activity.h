// The downloads list of the home view: the files that most recently arrived
// on the machine. Places looked at, in this order: the user's Downloads
// folder, the download, desktop and documents folders under ~/OneDrive (when
// a sync client keeps one), the Desktop and Documents folders (recent files
// with the downloaded-from-the-internet mark only), and the newest files of
// the search index when one is loaded. The scan works to a 200 ms budget.
//
// Everything here reads the disk and blocks (a thread of its own or the
// blocking pool); nothing fails as a whole, problems only leave items out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "home/activity_item.h"
#include "platform/path_map.h"
#include "search/search_engine.h"

namespace olvane::home {

inline constexpr std::chrono::milliseconds kDownloadScanBudget{200};
inline constexpr std::size_t kDownloadSubfolders = 20;
inline constexpr std::size_t kZoneFilesExamined = 35;
inline constexpr std::size_t kIndexCandidates = 120;
inline constexpr std::size_t kIndexZoneChecks = 30;
inline constexpr std::int64_t kZoneFolderWindowMs = 14LL * 24 * 60 * 60 * 1000;
inline constexpr std::int64_t kIndexWindowMs = 7LL * 24 * 60 * 60 * 1000;

// The items of one run by key (the full path fully lower-cased); the first
// item stored for a path wins.
using ActivityMap = std::unordered_map<std::string, ActivityItem>;

// Adds the files of a download folder and of its 20 most recently modified
// subfolders (one level, skipped names such as "node_modules" left out,
// checked against `deadline` before each subfolder), of any age, with the
// later of their modification and creation times.
void scan_downloads_folder(const platform::PathMap& drives, std::string_view folder,
                           std::chrono::steady_clock::time_point deadline, ActivityMap& items);

// Adds, of the 35 newest files of `folder` modified at `since_ms` or later,
// those that carry the downloaded-from-the-internet mark. Subfolders are not
// entered.
void scan_zone_id_folder(const platform::PathMap& drives, std::string_view folder,
                         std::int64_t since_ms, ActivityMap& items);

// The downloads list, newest first, at most `limit` items. Reads the index
// under its reader lock only while choosing candidates; never loads it.
[[nodiscard]] std::vector<ActivityItem> collect_download_activity(
    const platform::PathMap& drives, const search::SearchEngine& search, std::size_t limit);

}  // namespace olvane::home
