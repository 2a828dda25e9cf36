// SearchHit and SearchResult: what every search road answers, with their JSON
// writers (keys in the order the page reads them). Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fs/file_entry.h"
#include "json/writer.h"

namespace olvane::search {

struct SearchHit {
  std::string name;
  std::string path;
  std::string parent;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
  std::string extension;
  fs::Category category = fs::Category::kOther;
  std::int32_t score = 0;
};

struct SearchResult {
  std::vector<SearchHit> items;  // best first
  std::uint64_t total_matches = 0;
  std::uint64_t indexed_count = 0;
  std::uint64_t elapsed_us = 0;
  std::string engine;
};

void write_search_hit(json::Writer& writer, const SearchHit& hit);
void write_search_result(json::Writer& writer, const SearchResult& result);

}  // namespace olvane::search
