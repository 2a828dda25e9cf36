/*
 * Lists a folder by reading raw dirent64 records with getdents64 into a large buffer and
 * collecting each kept name with its d_type. A second pass runs complete on every item, calling
 * statx as the options require; full reads of at least 2048 entries are spread over the oneTBB
 * pool. Dropped items are then filtered out, keeping the file system's order. has_at_least_entries
 * walks the records the same way but only counts them.
 */
#include <dirent.h>
#include <fcntl.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/directory_reader.h"
#include "platform/dot_entries.h"
#include "platform/long_path.h"

namespace olvane::platform {
namespace {

// Bytes per getdents64 call; each call returns as many whole records as fit, so a bigger buffer
// means fewer system calls.
constexpr std::size_t kReadBufferBytes = 128 * 1024;
// Below this many entries statx runs on the calling thread.
constexpr std::size_t kParallelStatFrom = 2048;

// One entry between the name pass and complete: d_type is what the record said, and drop is set by
// complete.
struct Pending {
  DirEntry entry;
  unsigned char d_type = DT_UNKNOWN;
  bool drop = false;
};

// Follows the link, so a dangling link or any stat failure counts as not a folder.
bool link_target_is_dir(int dir_fd, const char* name) {
  const auto target = stat_at(dir_fd, name, FollowLinks::kYes);
  return target && target->kind == FileKind::kDirectory;
}

// Fills in one entry after its name was read; marks it dropped when the
// policy leaves it out.
void complete(int dir_fd, Pending& item, const ReadOptions& options) {
  DirEntry& entry = item.entry;
  const char* name = entry.name.c_str();
  const bool want_stat = options.detail == EntryDetail::kFull || item.d_type == DT_UNKNOWN;
  if (want_stat) {
    auto info = stat_at(dir_fd, name, FollowLinks::kNo);
    if (!info) {
      // ENOENT means the entry was removed after getdents64 listed it, so it is dropped under
      // either policy.
      const bool vanished = info.error().value() == ENOENT;
      if (vanished || options.unreadable == UnreadableEntries::kSkip) {
        item.drop = true;
        return;
      }
      // Kept without metadata: the type falls back to d_type, so a DT_UNKNOWN entry reports
      // neither folder nor link.
      entry.is_symlink = item.d_type == DT_LNK;
      entry.is_dir =
          item.d_type == DT_DIR || (entry.is_symlink && link_target_is_dir(dir_fd, name));
      return;
    }
    entry.has_metadata = options.detail == EntryDetail::kFull;
    if (entry.has_metadata) entry.stat = *info;
    entry.is_symlink = info->kind == FileKind::kSymlink;
    entry.is_dir = info->kind == FileKind::kDirectory;
  } else {
    entry.is_symlink = item.d_type == DT_LNK;
    entry.is_dir = item.d_type == DT_DIR;
  }
  // The statx above does not follow links, so a link's is_dir comes from a second, following stat.
  if (entry.is_symlink) entry.is_dir = link_target_is_dir(dir_fd, name);
}

}  // namespace

OsResult<std::vector<DirEntry>> read_directory(const std::string& posix_dir,
                                               const ReadOptions& options) {
  return read_directory_at(AT_FDCWD, posix_dir.c_str(), options);
}

OsResult<std::vector<DirEntry>> read_directory_at(int dir_fd, const char* name,
                                                  const ReadOptions& options) {
  // A descriptor of its own: reading moves the position of an open folder.
  auto opened = open_long_path(dir_fd, name, O_RDONLY | O_DIRECTORY);
  if (!opened) return tl::unexpected(opened.error());
  const UniqueFd dir = std::move(*opened);

  std::vector<Pending> items;
  items.reserve(256);
  const auto buffer = std::make_unique_for_overwrite<char[]>(kReadBufferBytes);
  while (true) {
    const ssize_t filled = getdents64(dir.get(), buffer.get(), kReadBufferBytes);
    if (filled <= 0) break;  // end of folder, or a read error: keep what we have
    for (ssize_t offset = 0; offset < filled;) {
      const auto* record = reinterpret_cast<const struct dirent64*>(buffer.get() + offset);
      // Advance before the skips below so that a continue still moves on to the next record.
      offset += record->d_reclen;
      const char* name = record->d_name;
      if (is_dot_or_dot_dot(name)) continue;
      if (!options.include_hidden && name[0] == '.') continue;
      Pending& item = items.emplace_back();
      item.entry.name.assign(name);
      item.d_type = record->d_type;
    }
  }

  const int fd = dir.get();
  // Only kFull runs in parallel; each task writes only its own items[i], and items is not resized
  // while tasks run.
  if (items.size() >= kParallelStatFrom && options.detail == EntryDetail::kFull) {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, items.size(), 256),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                        for (std::size_t i = range.begin(); i != range.end(); ++i)
                          complete(fd, items[i], options);
                      });
  } else {
    for (Pending& item : items) complete(fd, item, options);
  }

  std::vector<DirEntry> out;
  out.reserve(items.size());
  for (Pending& item : items) {
    if (!item.drop) out.push_back(std::move(item.entry));
  }
  return out;
}

bool has_at_least_entries(const std::string& posix_dir, std::size_t count) {
  const auto dir = open_long_path(AT_FDCWD, posix_dir, O_RDONLY | O_DIRECTORY);
  if (!dir) return false;
  constexpr std::size_t kProbeBytes = 32 * 1024;
  const auto buffer = std::make_unique<char[]>(kProbeBytes);
  std::size_t seen = 0;
  // A count of 0 returns true without reading, once the folder has opened.
  while (seen < count) {
    const ssize_t filled = getdents64(dir->get(), buffer.get(), kProbeBytes);
    // The folder ended, or a read failed, before count names were seen.
    if (filled <= 0) return false;
    for (ssize_t offset = 0; offset < filled && seen < count;) {
      const auto* record = reinterpret_cast<const struct dirent64*>(buffer.get() + offset);
      offset += record->d_reclen;
      if (!is_dot_or_dot_dot(record->d_name)) ++seen;
    }
  }
  return true;
}

}  // namespace olvane::platform
