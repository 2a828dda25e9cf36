/*
 * Runs the search index's background work: a build posted to the blocking pool's long-job lane, a
 * read of the cache header at start-up, and a periodic task that drops an index left idle.
 * start_search_index checks the roots first, then lets accept_index_build claim the single build
 * slot, and gives the slot back itself if posting throws. The maintenance loop wakes on a steady
 * timer and calls unload_idle_index on the blocking pool. unload_idle_index reads the shared
 * indexing flag, the index under its mutex and last_used_ms, which SearchEngine::search stamps on
 * each query.
 */
#include "search/index_tasks.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "platform/memory_trim.h"
#include "platform/windows_path.h"
#include "search/index_build.h"
#include "search/index_cache.h"

namespace olvane::search {
namespace {

// The lambda captures the handle by value, so the sink can be handed to the build and called after
// this function returns.
StatusSink event_sink(const bridge::AppHandle& app) {
  return [app](const IndexStatus& status) {
    app.emit(bridge::event_name::kIndexStatus, index_status_json(status));
  };
}

// Both values are clamped to the int64 range before subtracting, so a clock that went back gives a
// negative result: now 1000, then 5000 gives -4000, which the idle check reads as not idle.
std::int64_t saturating_difference(std::uint64_t now, std::uint64_t then) {
  const auto as_signed = [](std::uint64_t v) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(v, std::numeric_limits<std::int64_t>::max()));
  };
  const std::int64_t a = as_signed(now);
  const std::int64_t b = as_signed(then);
  std::int64_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) return std::numeric_limits<std::int64_t>::min();
  return difference;
}

// The engine is taken by value so the coroutine frame holds its own copy across every suspension.
runtime::Task<void> index_maintenance_loop(SearchEngine engine, std::chrono::milliseconds period) {
  auto executor = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer timer(executor);
  // Deadlines are absolute, so the time a check takes does not shift later ticks: with 60 s, a 2 s
  // check still leaves ticks at 60, 120 and 180 s.
  auto next_tick = std::chrono::steady_clock::now() + period;
  for (;;) {
    // Ticks missed while the task was not scheduled run back to back.
    timer.expires_at(next_tick);
    co_await timer.async_wait(boost::asio::use_awaitable);
    next_tick += period;
    try {
      // The check takes locks and may trim memory, so it runs on the blocking pool; capturing by
      // reference is fine because the coroutine waits for it.
      co_await runtime::run_blocking([&] { return unload_idle_index(engine, unix_now_ms()); });
    } catch (const std::exception&) {
      // A failed check is forgotten; the next tick tries again.
    }
  }
}

}  // namespace

// Lengths are counted in UTF-16 units, the unit Windows uses to measure paths.
Result<void> start_search_index(const bridge::AppHandle& app, const SearchEngine& engine,
                                std::vector<std::string> roots, bool prefer_mft) {
  // A root is kept in the status and told in every reply about it: one
  // longer than any path could ever be is refused before it is kept.
  for (const std::string& root : roots)
    if (const std::size_t length = winpath::utf16_length(root); length > winpath::kLongestPath)
      return fail("No se puede indexar una ruta de " + std::to_string(length) +
                  " caracteres: el máximo es " + std::to_string(winpath::kLongestPath));
  // Whether the change journal can be used is sampled now and travels with the request.
  BuildRequest request{std::move(roots), prefer_mft, change_journal_available()};
  const StatusSink on_status = event_sink(app);
  // False means a build already holds the slot; the caller still gets success.
  if (!accept_index_build(engine, request, on_status)) return {};
  BuildSetup setup{&app.drives(), on_status, platform::open_usn_volume, index_cache_path(),
                   app.runtime().stop_token()};
  try {
    boost::asio::post(app.runtime().blocking().executor(runtime::Lane::kLongJob),
                      [engine, request = std::move(request), setup = std::move(setup)] {
                        build_search_index(engine, request, setup);
                      });
  } catch (...) {
    // Nothing will run the build: give the slot back.
    engine.indexing->store(false);
    // Readers such as current_status take this mutex shared, so the field is cleared under the
    // exclusive lock.
    std::unique_lock lock(engine.status->mutex);
    engine.status->value.indexing = false;
  }
  return {};
}

void load_index_on_startup(const bridge::AppHandle& app, const SearchEngine& engine) {
  const auto path = index_cache_path();
  // A missing cache path or an unread header sends nothing.
  if (!path || !load_index_cache_header(*path, engine)) return;
  app.emit(bridge::event_name::kIndexStatus, index_status_json(engine.current_status()));
}

IndexStatus load_search_index_cache(const SearchEngine& engine) {
  // The header result is ignored: with no cache the caller still gets the current status.
  if (const auto path = index_cache_path()) (void)load_index_cache_header(*path, engine);
  return engine.current_status();
}

void start_index_startup_load(const bridge::AppHandle& app, const SearchEngine& engine) {
  boost::asio::post(app.runtime().blocking().executor(),
                    [app, engine] { load_index_on_startup(app, engine); });
}

bool unload_idle_index(const SearchEngine& engine, std::uint64_t now_ms) {
  // Cheap checks come first; the index is taken exclusively only once every one of them says
  // unload.
  if (engine.indexing->load()) return false;
  {
    std::shared_lock lock(engine.index->mutex);
    if (engine.index->value.empty()) return false;
  }
  const std::uint64_t last_used = engine.last_used_ms->load();
  // Zero means no search has stamped the engine yet, so an index that was loaded but never queried
  // is kept. With now 200000: last 10000 gives 190000 and unloads; last 30000 gives 170000 and
  // stays.
  if (last_used == 0) return false;
  if (saturating_difference(now_ms, last_used) < static_cast<std::int64_t>(kIdleUnloadMs))
    return false;
  // Read again because a build may have been accepted while the times above were being compared.
  if (engine.indexing->load()) return false;
  {
    std::unique_lock lock(engine.index->mutex);
    // The shared lock was released in between, so emptiness is checked again under the exclusive
    // one.
    if (engine.index->value.empty()) return false;
    engine.index->value.clear();
  }
  platform::trim_process_memory();
  return true;
}

void start_index_maintenance(const bridge::AppHandle& app, const SearchEngine& engine,
                             std::chrono::milliseconds period) {
  // The task is spawned detached on the runtime executor and not tracked, so each call starts
  // another loop.
  runtime::spawn_detached(app.runtime().executor(), index_maintenance_loop(engine, period));
}

}  // namespace olvane::search
