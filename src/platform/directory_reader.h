// Folder enumeration: the Linux stand-in for a large-fetch FindFirstFileExW /
// FindNextFileW loop. Names come from getdents64 in large batches, metadata
// from one statx per entry (spread over the oneTBB pool for big folders).
//
// Calls block on the file system; run them on the blocking pool. Any thread.
//
// What an entry reports:
//   - is_dir: a folder, or a symbolic link whose target is a folder (as a
//     Windows directory link carries the directory attribute);
//   - is_symlink: the entry is a symbolic link (a reparse point);
//   - stat: size, permission bits and times of the entry itself, never of a
//     link's target; created_ms is the birth time, else the modification time.
// Hidden means a name that starts with a dot; read-only means no owner write
// bit (FileStat::is_owner_writable).
//
// Unreadable entries: an entry that vanished between the name read and its
// statx is always left out. An entry whose metadata cannot be read for another
// reason (a folder with read but no search permission gives EACCES) is kept
// with has_metadata false and a zeroed stat under UnreadableEntries::kKeep, and
// left out under kSkip. A read error part-way through the folder ends the
// enumeration with the entries gathered so far.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stat.h"
#include "platform/result.h"

namespace olvane::platform {

struct DirEntry {
  std::string name;  // the raw bytes the file system holds (any bytes but "/" and NUL)
  bool is_dir = false;
  bool is_symlink = false;
  bool has_metadata = false;
  FileStat stat;
};

enum class EntryDetail {
  kTypes,  // name, is_dir and is_symlink only (no statx unless the type is unknown)
  kFull,   // plus the metadata of every entry
};

enum class UnreadableEntries { kKeep, kSkip };

struct ReadOptions {
  EntryDetail detail = EntryDetail::kFull;
  bool include_hidden = true;
  UnreadableEntries unreadable = UnreadableEntries::kKeep;
};

// The entries of `posix_dir` (a path of any length, see long_path.h) in the
// order the file system returns them, "." and ".." left out. Fails with the
// errno of opening the folder (ENOENT, ENOTDIR, EACCES, ...).
[[nodiscard]] OsResult<std::vector<DirEntry>> read_directory(const std::string& posix_dir,
                                                             const ReadOptions& options);

// The same for `name` inside the open folder `dir_fd` ("." for the folder
// itself); `dir_fd` may be AT_FDCWD.
[[nodiscard]] OsResult<std::vector<DirEntry>> read_directory_at(int dir_fd, const char* name,
                                                                const ReadOptions& options);

// Whether `posix_dir` holds at least `count` entries ("." and ".." left out,
// hidden ones counted), reading names only and no further than needed. False
// when the folder cannot be read.
[[nodiscard]] bool has_at_least_entries(const std::string& posix_dir, std::size_t count);

[[nodiscard]] inline bool is_hidden_name(std::string_view name) {
  return !name.empty() && name.front() == '.';
}

}  // namespace olvane::platform
