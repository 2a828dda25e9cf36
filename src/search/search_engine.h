// SearchEngine: the file-name index and its status, the managed state of the
// search commands. Its four parts are shared by handle with the PC share and
// MCP servers, which copy this bundle. No operation holds the index and
// status locks at the same time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/path_map.h"
#include "platform/result.h"
#include "runtime/guarded.h"
#include "search/search_index.h"
#include "search/search_query.h"
#include "search_records/index_status.h"
#include "search_records/search_result.h"

namespace olvane::search {

struct SearchEngine {
  // The status starts with mft_available = whether this process could read a
  // change journal (elevated, and a volume that keeps one).
  SearchEngine();

  runtime::SharedRwLocked<SearchIndex> index = std::make_shared<runtime::RwLocked<SearchIndex>>();
  runtime::SharedRwLocked<IndexStatus> status = std::make_shared<runtime::RwLocked<IndexStatus>>();
  std::shared_ptr<std::atomic<bool>> indexing = std::make_shared<std::atomic<bool>>(false);
  // Unix milliseconds of the last query or build end; 0 = never used.
  std::shared_ptr<std::atomic<std::uint64_t>> last_used_ms =
      std::make_shared<std::atomic<std::uint64_t>>(0);

  // A copy of the status taken under its read lock. Never blocks for long.
  [[nodiscard]] IndexStatus current_status() const;

  // The one search entry point of the search command, the PC share server
  // and the MCP tool. Blocks (CPU, and the disk for a cache load or a live
  // scan): run it on the blocking pool. Any number may run at once. Fails
  // only with "Regex inválido: {}". `drives` maps the roots to the disk.
  [[nodiscard]] Result<SearchResult> search(const SearchQuery& query,
                                            const platform::PathMap& drives) const;
};

// Whether a build may read change journals now.
[[nodiscard]] bool change_journal_available();

}  // namespace olvane::search
