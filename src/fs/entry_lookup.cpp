/*
 * Answers the page's bulk lookups for paths it already holds. A path is mapped to POSIX, checked
 * with a followed stat and then built into a FileEntry; a folder count reads the folder's listing
 * and tallies its children. Both bulk calls fill a vector indexed like the request, so results
 * keep request order even when oneTBB runs the slots in parallel, and each slot is written by one
 * task only. The count writer turns the optional results into a JSON array, with null where a
 * folder could not be read.
 */
#include "fs/entry_lookup.h"

#include <tbb/parallel_for.h>

#include <limits>

#include "platform/directory_reader.h"
#include "platform/file_stat.h"

namespace olvane::fs {
namespace {

// With 15 paths the lookups run one after another in the calling thread; with 16 or more they go
// to parallel_for.
constexpr std::size_t kParallelLookupFrom = 16;

// The followed stat drops missing paths and dangling links. build_file_entry then runs with its
// default FollowLinks::kNo, so a link that exists is described by itself, not by its target.
std::optional<FileEntry> lookup_one(const platform::PathMap& drives, const std::string& path) {
  const auto posix = drives.to_posix(path);
  if (!posix || !platform::stat_path(*posix, platform::FollowLinks::kYes)) return std::nullopt;
  auto entry = build_file_entry(drives, path);
  if (!entry) return std::nullopt;
  return std::move(*entry);
}

// Saturating increment: a count stops at the uint32 maximum instead of wrapping to 0.
void add_one(std::uint32_t& counter) {
  if (counter < std::numeric_limits<std::uint32_t>::max()) ++counter;
}

}  // namespace

std::vector<FileEntry> get_entries_by_paths(const platform::PathMap& drives,
                                            const std::vector<std::string>& paths) {
  // One slot per path, so parallel tasks write separate elements without a lock, and the found
  // ones can be compacted in request order afterwards.
  std::vector<std::optional<FileEntry>> found(paths.size());
  if (paths.size() >= kParallelLookupFrom) {
    tbb::parallel_for(std::size_t{0}, paths.size(),
                      [&](std::size_t i) { found[i] = lookup_one(drives, paths[i]); });
  } else {
    for (std::size_t i = 0; i < paths.size(); ++i) found[i] = lookup_one(drives, paths[i]);
  }
  std::vector<FileEntry> out;
  out.reserve(paths.size());
  for (auto& entry : found) {
    if (entry) out.push_back(std::move(*entry));
  }
  return out;
}

std::optional<FolderItemCount> count_dir_entries(const platform::PathMap& drives,
                                                 std::string_view path, bool show_hidden) {
  // Trailing backslashes are stripped and exactly one is put back, so "C:\a\\" and "C:\a" are both
  // mapped as "C:\a\"; an empty path becomes a lone backslash.
  std::string folder(path);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const auto posix = drives.to_posix(folder + '\\');
  if (!posix) return std::nullopt;
  platform::ReadOptions options;
  // Only the types detail is requested, because the count needs nothing but is_dir.
  options.detail = platform::EntryDetail::kTypes;
  options.include_hidden = show_hidden;
  const auto items = platform::read_directory(*posix, options);
  if (!items) return std::nullopt;
  FolderItemCount count;
  // is_dir picks the counter, so every item that is not a folder adds to files.
  for (const platform::DirEntry& item : *items) add_one(item.is_dir ? count.dirs : count.files);
  return count;
}

std::vector<std::optional<FolderItemCount>> count_folder_items(
    const platform::PathMap& drives, const std::vector<std::string>& paths, bool show_hidden) {
  std::vector<std::optional<FolderItemCount>> counts(paths.size());
  // Unlike get_entries_by_paths, this always goes through parallel_for, even for a single path.
  tbb::parallel_for(std::size_t{0}, paths.size(), [&](std::size_t i) {
    counts[i] = count_dir_entries(drives, paths[i], show_hidden);
  });
  return counts;
}

void write_folder_item_counts(json::Writer& writer,
                              const std::vector<std::optional<FolderItemCount>>& counts) {
  writer.begin_array();
  for (const auto& count : counts) {
    // A folder that could not be read is a null element, which keeps the array aligned with the
    // request.
    if (!count) {
      writer.null();
      continue;
    }
    writer.begin_object().key("files").u64(count->files);
    writer.key("dirs").u64(count->dirs).end_object();
  }
  writer.end_array();
}

}  // namespace olvane::fs
