// Shared pieces of the search tests: a temporary tree mapped to drive D:, an
// app data folder of its own (XDG_DATA_HOME) and an index built in memory.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "fs/temp_tree.h"
#include "platform/path_map.h"
#include "search/search_engine.h"

namespace olvane::testing {

// Points XDG_DATA_HOME at a temporary folder for the test's lifetime.
class DataHomeGuard {
 public:
  DataHomeGuard() {
    if (const char* old = ::getenv("XDG_DATA_HOME")) previous_ = old;
    ::setenv("XDG_DATA_HOME", home_.root().c_str(), 1);
  }
  ~DataHomeGuard() {
    if (previous_)
      ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  DataHomeGuard(const DataHomeGuard&) = delete;
  DataHomeGuard& operator=(const DataHomeGuard&) = delete;

  std::string cache_file() const {
    return (home_.root() / "Olvane" / "search_index_v3.bin").string();
  }
  const std::filesystem::path& root() const { return home_.root(); }

 private:
  TempTree home_;
  std::optional<std::string> previous_;
};

inline platform::PathMap drive_d(const TempTree& tree) {
  return platform::PathMap::from_drives_text("D:=" + tree.root().string());
}

struct Row {
  std::string name;
  std::string folder;
  bool is_dir = false;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
};

// Publishes an index of these rows, as a build would, with its status.
inline void publish_rows(const search::SearchEngine& engine, const std::vector<Row>& rows) {
  search::IndexBuilder builder(16);
  for (const Row& row : rows)
    builder.push_entry(row.name, row.folder, row.is_dir, row.size, row.modified_ms);
  auto index = builder.take();
  const auto count = index.entries.size();
  engine.index->value = std::move(index);
  engine.status->value.indexed_count = count;
}

}  // namespace olvane::testing
