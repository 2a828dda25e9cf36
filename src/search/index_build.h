// The index build: `accept_index_build` claims the single build slot and
// marks the status; `build_search_index` then reads the roots (from change
// journals when asked and possible, else by walking them with 2 threads per
// root, skipping the exclusion list), publishes the new index, writes the
// cache file and reports the final status. A folder given as a root more than
// once, in any spelling or through a link, is read once, under the spelling
// it was first given.
//
// Acceptance never blocks for long (UI thread); the build blocks on the disk
// for as long as the walk takes (one blocking-pool thread).
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_map.h"
#include "platform/tree_walker.h"
#include "search/journal_index.h"
#include "search/search_engine.h"
#include "search_records/index_status.h"

namespace olvane::search {

// Receives each status to announce as "index-status".
using StatusSink = std::function<void(const IndexStatus&)>;

struct BuildRequest {
  std::vector<std::string> roots;  // exactly as the caller passed them
  bool prefer_mft = false;
  bool mft_available = false;  // noted at acceptance
};

struct BuildSetup {
  const platform::PathMap* drives = nullptr;
  StatusSink on_status;
  VolumeOpener open_volume;
  std::optional<std::string> cache_path;  // none: no cache file is written
  // Asked at shutdown: the walk ends at its next folder and the partial index
  // is dropped (neither published nor cached).
  std::stop_token stop;
};

// Claims `indexing`; false (nothing changed, nothing sent) when a build runs.
// Otherwise sets the status's indexing, roots and mft_available and announces
// it while still holding the status lock.
bool accept_index_build(const SearchEngine& engine, const BuildRequest& request,
                        const StatusSink& on_status);

// The build after acceptance. Never throws: a build that fails part-way, or is
// stopped, clears `indexing` and announces the status with indexing false.
void build_search_index(const SearchEngine& engine, const BuildRequest& request,
                        const BuildSetup& setup);

// Whether a walked folder of this name is indexed and entered: false for the
// 36 names of bulky or system folders (node_modules, .git, appdata, ...),
// compared after ASCII lower-casing.
[[nodiscard]] bool is_indexable_dir_name(std::string_view name);

// The walk's per-folder filter: drops folders whose name is excluded.
void retain_indexable_dirs(platform::WalkFolder& folder);

}  // namespace olvane::search
