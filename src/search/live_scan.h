// The live scan: when the index cannot answer a query, the disk under the
// root is walked instead, bounded in time (1.6 s, checked every 1,024
// entries), in entries (79,999 examined) and in candidates (4 x limit), and
// scored by the index's rules with the full path in place of the folder.
// Folders named .git, winsxs, $recycle.bin and system volume information (any
// ASCII case) are skipped with everything inside them.
//
// Blocks on the disk (blocking pool); takes no lock of the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/path_map.h"
#include "search/query_matcher.h"
#include "search/search_query.h"
#include "search_records/search_result.h"

namespace olvane::search {

struct LiveScanLimits {
  std::int64_t budget_ms = 1'600;
  std::size_t max_entries = 79'999;
  std::size_t clock_every = 1'024;
};

struct LiveScanResult {
  std::vector<SearchHit> hits;  // best first, at most the limit
  std::uint64_t total = 0;      // candidates collected, at most 4 x limit
};

// `start_folder` is a Windows path; `limit` is already clamped (1 to 1000).
// Never fails: what cannot be read is skipped, a missing start yields nothing.
[[nodiscard]] LiveScanResult live_scan_search(const std::string& start_folder,
                                              const platform::PathMap& drives,
                                              const SearchQuery& query, const QueryMatcher& matcher,
                                              const std::optional<std::string>& extension,
                                              std::size_t limit, const LiveScanLimits& limits = {});

// Orders hits best first: higher score, then name_less_ci.
void sort_hits(std::vector<SearchHit>& hits);

}  // namespace olvane::search
