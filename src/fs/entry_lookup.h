// Lookups the page makes in bulk for entries it already knows by path: the
// FileEntry of each path, and the number of files and folders directly inside
// each folder. Both spread the work over the oneTBB pool and block (blocking
// pool).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "json/writer.h"
#include "platform/path_map.h"

namespace olvane::fs {

struct FolderItemCount {
  std::uint32_t files = 0;
  std::uint32_t dirs = 0;
};

// The entry of every path whose target exists (followed through links), in
// request order; missing paths and dangling links are left out silently.
// From 16 paths on the lookups run in parallel.
[[nodiscard]] std::vector<FileEntry> get_entries_by_paths(const platform::PathMap& drives,
                                                          const std::vector<std::string>& paths);

// The direct children of one folder, counted as its listing with the same
// `show_hidden` counts them (a link to a folder counts as a folder); none when
// the folder cannot be opened. Trailing backslashes of `path` are ignored.
[[nodiscard]] std::optional<FolderItemCount> count_dir_entries(const platform::PathMap& drives,
                                                               std::string_view path,
                                                               bool show_hidden);

// count_dir_entries of every path, in parallel, in request order.
[[nodiscard]] std::vector<std::optional<FolderItemCount>> count_folder_items(
    const platform::PathMap& drives, const std::vector<std::string>& paths, bool show_hidden);

// [{"files":N,"dirs":N} or null, ...]
void write_folder_item_counts(json::Writer& writer,
                              const std::vector<std::optional<FolderItemCount>>& counts);

}  // namespace olvane::fs
