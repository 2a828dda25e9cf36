// The search index's work that runs beside the commands: the build started
// by start_search_index, the cache header read at start-up, and the
// maintenance task that unloads an index nobody has queried for three
// minutes (checked every 60 s, first 60 s after start).
//
// `start_*` functions return at once; the work runs on the blocking pool or
// as a task on the runtime. `unload_idle_index` blocks briefly.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "platform/result.h"
#include "search/search_engine.h"

namespace olvane::search {

inline constexpr std::uint64_t kIdleUnloadMs = 180'000;
inline constexpr std::chrono::seconds kMaintenancePeriod{60};

// Accepts a build unless one runs (then nothing happens), announces it and
// runs it on the blocking pool, sending "index-status" as it goes. Fails,
// accepting nothing, when a root is longer than any Windows path: "No se
// puede indexar una ruta de {n} caracteres: el máximo es 32767".
[[nodiscard]] Result<void> start_search_index(const bridge::AppHandle& app,
                                              const SearchEngine& engine,
                                              std::vector<std::string> roots, bool prefer_mft);

// The start-up job: reads the cache header into the status and, when it
// holds entries, sends "index-status". Blocks (blocking pool).
void load_index_on_startup(const bridge::AppHandle& app, const SearchEngine& engine);

// The cache header read of load_search_index_cache: takes a header with
// entries into the status and answers the status. Blocks (blocking pool).
[[nodiscard]] IndexStatus load_search_index_cache(const SearchEngine& engine);

// Runs load_index_on_startup on the blocking pool; for the setup hook.
void start_index_startup_load(const bridge::AppHandle& app, const SearchEngine& engine);

// Drops the loaded index when no build runs and it was last used at least
// 180 s before `now_ms`, then trims the heap. Answers whether it dropped it.
bool unload_idle_index(const SearchEngine& engine, std::uint64_t now_ms);

// Starts the maintenance task on the runtime; for the setup hook, once.
void start_index_maintenance(const bridge::AppHandle& app, const SearchEngine& engine,
                             std::chrono::milliseconds period = kMaintenancePeriod);

}  // namespace olvane::search
