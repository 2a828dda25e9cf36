// Opening a path that a peer named, so that what is checked is what is used:
// the last component is never followed if it is a link, a fifo cannot block
// the open, and the descriptor's real path can be read back (from
// /proc/self/fd) and checked again after the open.
//
// Calls block on the file system (blocking pool). Any thread.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

enum class OpenKind {
  kAny,     // a file or a folder, read-only
  kFolder,  // a folder only (ENOTDIR otherwise)
  // Anything, a link included, only to see where it lies and what it is: no
  // permission to read it is needed and nothing can be read through it.
  kLookOnly,
};

// open(2) read-only with O_NOFOLLOW, O_CLOEXEC and O_NONBLOCK (and
// O_DIRECTORY for kFolder); O_PATH with O_NOFOLLOW for kLookOnly.
[[nodiscard]] OsResult<UniqueFd> open_no_follow(const std::string& posix_path, OpenKind kind);

// Where the descriptor's file lies now.
[[nodiscard]] OsResult<std::string> descriptor_path(int fd);

[[nodiscard]] OsResult<struct stat> descriptor_stat(int fd);

}  // namespace olvane::platform
