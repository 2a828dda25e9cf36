/*
 * Serves the home view's activity: from the cache while it is fresh, or else by running the
 * downloads and recent-items scans on two threads of their own. Both threads are joined and their
 * result is stored. Each scan writes straight into its own list in the HomeActivity being built.
 * No lock is needed, because each list has one writer and is read only after the joins.
 */
#include "home/home_activity.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "home/download_activity.h"
#include "home/recent_items.h"

namespace olvane::home {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMinActivityLimit = 6;
constexpr std::size_t kMaxActivityLimit = 48;

// Returns copies, so the caller owns its lists while the cache can be replaced. For example, a
// result stored at t is fresh at t+24 s and stale at t+25 s.
std::optional<HomeActivity> fresh_cached(HomeActivityCache& cache) {
  std::lock_guard lock(cache.mutex);
  if (!cache.cached) return std::nullopt;
  const Clock::time_point now = Clock::now();
  // A clock reading before the stored instant counts as fresh.
  if (now >= cache.cached->stored_at && now - cache.cached->stored_at >= kActivityCacheLifetime)
    return std::nullopt;
  return HomeActivity{cache.cached->downloads, cache.cached->recent_items,
                      cache.cached->elapsed_ms};
}

// Runs `scan` on a thread of its own; the list stays empty when the thread
// cannot start or the scan throws.
template <class Scan>
std::jthread start_scan(std::vector<ActivityItem>& out, Scan scan) {
  try {
    return std::jthread([&out, scan = std::move(scan)] {
      try {
        out = scan();
      } catch (...) {
        out.clear();
      }
    });
  } catch (const std::system_error&) {
    // A default-constructed jthread is not joinable, which the caller checks before joining.
    return {};
  }
}

std::uint64_t whole_ms_since(Clock::time_point start) {
  const auto elapsed = Clock::now() - start;
  // The guard keeps a negative duration from being cast to a huge unsigned value.
  if (elapsed.count() < 0) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

// For example 0 gives 6, 24 stays 24 and 1000 gives 48. The clamp runs in uint64 before narrowing,
// so large inputs cannot wrap.
std::size_t effective_activity_limit(std::uint64_t limit) {
  return static_cast<std::size_t>(
      std::clamp<std::uint64_t>(limit, kMinActivityLimit, kMaxActivityLimit));
}

HomeActivity get_home_activity_blocking(const platform::PathMap& drives,
                                        const search::SearchEngine& search,
                                        HomeActivityCache& cache, std::uint64_t limit,
                                        bool force_refresh) {
  if (!force_refresh) {
    if (auto cached = fresh_cached(cache)) return std::move(*cached);
  }
  const Clock::time_point start = Clock::now();
  const std::size_t effective = effective_activity_limit(limit);
  HomeActivity activity;
  // These lambdas capture locals by reference, which holds only because both threads are joined
  // before this function returns.
  std::jthread downloads = start_scan(
      activity.downloads, [&] { return collect_download_activity(drives, search, effective); });
  std::jthread recent =
      start_scan(activity.recent_items, [&] { return collect_windows_recent(drives, effective); });
  if (downloads.joinable()) downloads.join();
  if (recent.joinable()) recent.join();
  activity.elapsed_ms = whole_ms_since(start);
  {
    // The result is stored even when force_refresh is set, so a forced scan also refreshes the
    // cache for later calls. The lock is held only for this replacement, never during the scans.
    std::lock_guard lock(cache.mutex);
    cache.cached = CachedActivity{Clock::now(), activity.downloads, activity.recent_items,
                                  activity.elapsed_ms};
  }
  return activity;
}

void write_home_activity(json::Writer& writer, const HomeActivity& activity) {
  writer.begin_object();
  write_activity_items(writer, "downloads", activity.downloads);
  write_activity_items(writer, "recent_items", activity.recent_items);
  writer.key("elapsed_ms").u64(activity.elapsed_ms).end_object();
}

}  // namespace olvane::home
