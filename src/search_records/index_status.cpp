/*
 * Serializes an IndexStatus into one JSON object through json::Writer, either into a writer the
 * caller already has open or as a standalone string built in a fresh writer. It also supplies the
 * current wall-clock time in Unix milliseconds.
 */
#include "search_records/index_status.h"

#include <chrono>

namespace olvane::search {

void write_index_status(json::Writer& writer, const IndexStatus& status) {
  writer.begin_object();
  writer.key("indexing").boolean(status.indexing);
  writer.key("indexed_count").u64(status.indexed_count);
  writer.key("roots").string_list(status.roots);
  writer.key("engine").string(status.engine);
  // The key is written even when last_indexed_ms is absent, with a JSON null value, so the object
  // always has the same keys.
  writer.key("last_indexed_ms");
  if (status.last_indexed_ms)
    writer.i64(*status.last_indexed_ms);
  else
    writer.null();
  writer.key("mft_available").boolean(status.mft_available);
  writer.key("from_cache").boolean(status.from_cache);
  writer.end_object();
}

std::string index_status_json(const IndexStatus& status) {
  json::Writer writer;
  write_index_status(writer, status);
  return writer.take();
}

std::uint64_t unix_now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace olvane::search
