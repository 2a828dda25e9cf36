// HomeActivityCache: the last home activity built and the monotonic instant
// it was stored, behind one lock held only to read or replace it. Empty until
// the first scan completes; never cleared, only replaced.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "home/activity_item.h"

namespace olvane::home {

struct CachedActivity {
  std::chrono::steady_clock::time_point stored_at;
  std::vector<ActivityItem> downloads;
  std::vector<ActivityItem> recent_items;
  std::uint64_t elapsed_ms = 0;
};

struct HomeActivityCache {
  std::mutex mutex;
  std::optional<CachedActivity> cached;
};

}  // namespace olvane::home
