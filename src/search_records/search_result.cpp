/*
 * Writes search hits and whole search results as JSON objects. The result writer nests one hit
 * object per item, in vector order, under "items", then adds the counters and the engine name.
 */
#include "search_records/search_result.h"

namespace olvane::search {

void write_search_hit(json::Writer& writer, const SearchHit& hit) {
  writer.begin_object();
  writer.key("name").string(hit.name);
  writer.key("path").string(hit.path);
  writer.key("parent").string(hit.parent);
  writer.key("is_dir").boolean(hit.is_dir);
  writer.key("size").u64(hit.size);
  writer.key("modified_ms").i64(hit.modified_ms);
  writer.key("extension").string(hit.extension);
  // fs::write_category writes the category field here, keeping it between extension and score in
  // the object.
  fs::write_category(writer, hit.category);
  writer.key("score").i64(hit.score);
  writer.end_object();
}

void write_search_result(json::Writer& writer, const SearchResult& result) {
  writer.begin_object();
  writer.key("items").begin_array();
  for (const SearchHit& hit : result.items) write_search_hit(writer, hit);
  writer.end_array();
  writer.key("total_matches").u64(result.total_matches);
  writer.key("indexed_count").u64(result.indexed_count);
  writer.key("elapsed_us").u64(result.elapsed_us);
  writer.key("engine").string(result.engine);
  writer.end_object();
}

}  // namespace olvane::search
