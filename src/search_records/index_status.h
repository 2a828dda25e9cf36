// IndexStatus: what the page is told about the index (the answer of
// get_index_status and load_search_index_cache, and the payload of
// "index-status"), with its JSON writer. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/writer.h"

namespace olvane::search {

inline constexpr const char* kEngineMemoryIndex = "memory-index";
inline constexpr const char* kEngineNtfsMft = "ntfs-mft";
inline constexpr const char* kEngineLiveScan = "live-scan";
inline constexpr const char* kEnginePhone = "mirtal-phone";

struct IndexStatus {
  bool indexing = false;
  std::uint64_t indexed_count = 0;
  std::vector<std::string> roots;
  std::string engine = kEngineMemoryIndex;
  std::optional<std::int64_t> last_indexed_ms;
  bool mft_available = false;
  bool from_cache = false;

  bool operator==(const IndexStatus&) const = default;
};

void write_index_status(json::Writer& writer, const IndexStatus& status);
[[nodiscard]] std::string index_status_json(const IndexStatus& status);

// Unix milliseconds now; 0 when the clock lies before 1970.
[[nodiscard]] std::uint64_t unix_now_ms();

}  // namespace olvane::search
