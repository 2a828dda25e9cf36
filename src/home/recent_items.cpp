/*
 * Builds the home view's recent items from the platform's recently-used-files list. The list is
 * read, its newest entries are moved to the front by a partial sort and cut to a bounded window.
 * Each entry is then mapped to a Windows path, filtered, turned into an activity item and
 * de-duplicated until `limit` items are collected. A list that is missing or cannot be read gives
 * an empty result.
 */
#include "home/recent_items.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/recent_files.h"

namespace olvane::home {
namespace {

// Matched anywhere in the path; each place is bounded by backslashes, so "\temp\" matches a folder
// named temp but not "\temperature\".
constexpr std::array<std::string_view, 7> kExcludedPlaces = {
    "\\appdata\\", "\\temp\\",  "\\.cache\\",    "\\.local\\share\\",
    "\\.config\\", "c:\\tmp\\", "c:\\var\\tmp\\"};

}  // namespace

bool is_excluded_recent_target(std::string_view lower_path) {
  // The suffix test is case-sensitive, so the caller must lower-case first: ".LNK" would pass here
  // otherwise.
  if (lower_path.ends_with(".lnk") || lower_path.ends_with(".tmp")) return true;
  return std::any_of(kExcludedPlaces.begin(), kExcludedPlaces.end(), [&](std::string_view place) {
    return lower_path.find(place) != std::string_view::npos;
  });
}

std::vector<ActivityItem> collect_windows_recent(const platform::PathMap& drives,
                                                 std::size_t limit) {
  const auto list_path = platform::recent_files_list_path();
  if (!list_path) return {};
  auto recent = platform::read_recent_files(*list_path);
  if (!recent) return {};
  // The window never exceeds the list, so the partial sort stays in range: limit 10 over 500
  // entries examines min(20, 48, 500) = 20, limit 30 examines 48, and a list of 5 examines all 5.
  const std::size_t examined = std::min({2 * limit, kMostRecentExamined, recent->size()});
  // Only the first `examined` entries end up sorted, newest first; the order of the rest is
  // unspecified, and the resize drops them.
  std::partial_sort(recent->begin(), recent->begin() + static_cast<std::ptrdiff_t>(examined),
                    recent->end(),
                    [](const platform::RecentFile& a, const platform::RecentFile& b) {
                      return a.modified_ms > b.modified_ms;
                    });
  recent->resize(examined);

  std::vector<ActivityItem> items;
  std::unordered_set<std::string> seen;
  for (const platform::RecentFile& file : *recent) {
    if (items.size() >= limit) break;
    const auto target = drives.to_windows(file.posix_path);
    if (!target || target->empty()) continue;
    // The same key serves the exclusion test, which takes a lower-cased path, and the
    // de-duplication set.
    std::string key = activity_key(*target);
    if (is_excluded_recent_target(key)) continue;
    auto item = activity_item_from_path(drives, *target, file.modified_ms, kSourceRecent);
    // The key is inserted only once an item exists. Because the list is newest first, the first
    // occurrence kept is the target's newest use.
    if (!item || !seen.insert(std::move(key)).second) continue;
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace olvane::home
