// get_home_activity: the home view's two lists, recent downloads and recently
// used items, built by two scans side by side and kept 25 seconds in the
// HomeActivityCache so that repeated visits do not scan again.
//
// `get_home_activity_blocking` blocks (blocking pool); the rest is pure.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "home/activity_item.h"
#include "home/home_activity_cache.h"
#include "json/writer.h"
#include "platform/path_map.h"
#include "search/search_engine.h"

namespace olvane::home {

inline constexpr std::uint64_t kDefaultActivityLimit = 24;
inline constexpr std::chrono::seconds kActivityCacheLifetime{25};

struct HomeActivity {
  std::vector<ActivityItem> downloads;     // newest first
  std::vector<ActivityItem> recent_items;  // newest first
  std::uint64_t elapsed_ms = 0;            // both scans together
};

// The number of items per list: `limit` held to 6..48.
[[nodiscard]] std::size_t effective_activity_limit(std::uint64_t limit);

// The cached lists when they were stored less than 25 s ago (and
// `force_refresh` is false); otherwise both scans run on two threads of their
// own, a scan that throws giving an empty list, and their result replaces the
// cached one. Never fails.
[[nodiscard]] HomeActivity get_home_activity_blocking(const platform::PathMap& drives,
                                                      const search::SearchEngine& search,
                                                      HomeActivityCache& cache, std::uint64_t limit,
                                                      bool force_refresh);

// {"downloads":[...],"recent_items":[...],"elapsed_ms":N}
void write_home_activity(json::Writer& writer, const HomeActivity& activity);

}  // namespace olvane::home
