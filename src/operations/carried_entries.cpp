/*
 * Removes from a move's sources only the entries the copy noted, each checked against what was
 * noted. remove_source splits the path, holds its folder open and keys the entry by that held
 * folder's device and inode, so it matches places noted through place_of_path or a listed folder.
 * remove_entry and remove_folder then recurse through held folders. An entry never noted is kept
 * as added. One whose identity, or for a file whose size or time, differs is kept as changed. A
 * folder is removed last, after its entries are handled.
 */
#include "operations/carried_entries.h"

#include "platform/directory_reader.h"
#include "platform/error_text.h"
#include "platform/file_removal.h"
#include "platform/path_map.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

using platform::io_error_text;

// The folder part and the last name of an absolute POSIX path.
std::optional<std::pair<std::string, std::string>> split_last(const std::string& posix_path) {
  const auto slash = posix_path.rfind('/');
  // No slash, or a trailing one, names no last component: "/a/b" gives {"/a", "b"}, "/b" gives
  // {"/", "b"}, "/a/" gives none.
  if (slash == std::string::npos || slash + 1 == posix_path.size()) return std::nullopt;
  return std::pair{slash == 0 ? std::string("/") : posix_path.substr(0, slash),
                   posix_path.substr(slash + 1)};
}

}  // namespace

std::optional<EntryPlace> place_of_path(const std::string& posix_path) {
  const auto split = split_last(posix_path);
  if (!split) return std::nullopt;
  // The place is keyed by the folder's own identity, with links followed, not by its path.
  const auto folder = platform::stat_path(split->first, platform::FollowLinks::kYes);
  if (!folder) return std::nullopt;
  return EntryPlace{folder->device, folder->inode, split->second};
}

void CarriedEntries::note(EntryPlace place, const platform::FileStat& seen) {
  // A place noted twice keeps the later reading.
  carried_.insert_or_assign(std::move(place),
                            Seen{seen.device, seen.inode, seen.size, seen.modified_ms});
}

Result<void> CarriedEntries::remove_source(const std::string& path, const std::string& posix_path) {
  const auto split = split_last(posix_path);
  if (!split) {
    // A path with no last component cannot be matched, so it is reported as changed rather than
    // removed.
    kept_.push_back({path, false});
    return {};
  }
  auto folder = platform::OpenFolder::open(split->first);
  if (!folder) {
    // A source folder that is already gone leaves nothing to remove, which is not a failure.
    if (folder.error() == std::errc::no_such_file_or_directory) return {};
    return fail(io_error_text(folder.error()));
  }
  // The place is keyed by the held folder's own identity, matching places noted through
  // place_of_path or a listed folder.
  const auto held = platform::stat_at(folder->descriptor(), "", platform::FollowLinks::kNo);
  if (!held) return fail(io_error_text(held.error()));
  return remove_entry(*folder, {held->device, held->inode, split->second}, path);
}

Result<void> CarriedEntries::remove_entry(const platform::OpenFolder& folder,
                                          const EntryPlace& place, const std::string& path) {
  const auto itself =
      platform::stat_at(folder.descriptor(), place.name.c_str(), platform::FollowLinks::kNo);
  if (!itself) {
    if (itself.error() == std::errc::no_such_file_or_directory) return {};  // gone meanwhile
    return fail(io_error_text(itself.error()));
  }
  const auto found = carried_.find(place);
  // The entry is present but was never copied: it appeared after its folder was listed.
  if (found == carried_.end()) {
    kept_.push_back({path, true});
    return {};
  }
  const Seen& seen = found->second;
  const bool is_folder = itself->kind == platform::FileKind::kDirectory;
  // A folder's own length and time change as its entries go; its entries
  // answer for it.
  if (itself->device != seen.device || itself->inode != seen.inode ||
      (!is_folder && (itself->size != seen.size || itself->modified_ms != seen.modified_ms))) {
    kept_.push_back({path, false});
    return {};
  }
  if (is_folder) return remove_folder(folder, place, seen, path);
  if (auto removed = platform::remove_at(folder, place.name, false); !removed)
    return fail(io_error_text(removed.error()));
  return {};
}

Result<void> CarriedEntries::remove_folder(const platform::OpenFolder& parent,
                                           const EntryPlace& place, const Seen& seen,
                                           const std::string& path) {
  auto folder = platform::OpenFolder::open_at(parent, place.name);
  if (!folder) {
    if (folder.error() == std::errc::no_such_file_or_directory) return {};
    return fail(io_error_text(folder.error()));
  }
  const auto held = platform::stat_at(folder->descriptor(), "", platform::FollowLinks::kNo);
  if (!held) return fail(io_error_text(held.error()));
  // A different folder now at this name was not the one copied.
  if (held->device != seen.device || held->inode != seen.inode) {
    kept_.push_back({path, false});
    return {};
  }
  platform::ReadOptions options;
  options.detail = platform::EntryDetail::kTypes;
  const auto entries = platform::read_directory_at(folder->descriptor(), ".", options);
  if (!entries) return fail(io_error_text(entries.error()));
  // The kept count is taken before the children, to tell below whether any child explains why the
  // folder is not empty.
  const std::size_t kept_before = kept_.size();
  for (const auto& entry : *entries) {
    const std::string entry_path = winpath::join(path, platform::windows_name(entry.name));
    // Children are placed in this held folder, so their places match those the copy noted while
    // listing it.
    if (auto removed = remove_entry(*folder, {held->device, held->inode, entry.name}, entry_path);
        !removed)
      return removed;
  }
  auto removed = platform::remove_at(parent, place.name, true);
  if (removed) return {};
  // Both errors mean the folder still has entries; any other error is a real failure.
  if (removed.error() != std::errc::directory_not_empty &&
      removed.error() != std::errc::file_exists)
    return fail(io_error_text(removed.error()));
  // Something came in after the listing above: the folder changed.
  if (kept_.size() == kept_before) kept_.push_back({path, false});
  return {};
}

}  // namespace olvane::operations
