// Metadata of one file-system object, read with statx: the Linux stand-in for
// the attribute and time queries of a single path.
//
// Calls block on the file system; run them on the blocking pool. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace olvane::platform {

enum class FileKind { kFile, kDirectory, kSymlink, kOther };

enum class FollowLinks { kNo, kYes };

struct FileStat {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;
  std::uint32_t mode = 0;  // the permission bits (st_mode & 07777)
  // Milliseconds since the Unix epoch, floored (times before 1970 are negative).
  std::int64_t modified_ms = 0;
  // The birth time where the file system records it, else the modification time.
  std::int64_t created_ms = 0;
  // Which object this is: equal pairs are the same file.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t links = 1;  // hard links to the object

  [[nodiscard]] bool is_owner_only_readable() const { return (mode & 0044) == 0; }

  [[nodiscard]] bool is_owner_writable() const { return (mode & 0200) != 0; }
};

// The metadata of `posix_path`; with FollowLinks::kNo a symbolic link
// describes itself. Fails with the errno of statx (ENOENT, EACCES, ...).
[[nodiscard]] OsResult<FileStat> stat_path(const std::string& posix_path, FollowLinks follow);

// The same, for `name` inside the open folder `dir_fd`; an empty name
// describes what `dir_fd` itself opened.
[[nodiscard]] OsResult<FileStat> stat_at(int dir_fd, const char* name, FollowLinks follow);

}  // namespace olvane::platform
