// Paths longer than the kernel takes in one call (PATH_MAX: 4,096 bytes with
// the NUL): the Linux stand-in for the "\\?\" prefix that lifts MAX_PATH on
// Windows. A path that fits goes to the kernel in one call. A longer one is
// resolved piece by piece: each piece ends at a "/", is shorter than
// PATH_MAX and is opened relative to the folder the piece before it opened,
// so a folder tree of any depth can be walked and its files opened.
//
// Links in the folders along the path are followed as open(2) follows them;
// the flags of the caller apply to the last component only (O_NOFOLLOW
// included). Calls block on the file system; any thread.
#pragma once

#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

// The folder holding a path's last pieces, and those pieces relative to it.
struct ReachedPath {
  UniqueFd held;     // the folder reached, for a path too long for one call
  int folder = -1;   // what `rest` is relative to: held's descriptor, or the base
  std::string rest;  // shorter than PATH_MAX
};

// Walks `path` (absolute, or relative to the open folder `base_fd`, which
// may be AT_FDCWD) up to its last piece. Fails with the errno of opening a
// folder on the way (ENOENT, ENOTDIR, EACCES, ...), or ENAMETOOLONG for a
// single name longer than PATH_MAX.
[[nodiscard]] OsResult<ReachedPath> reach_long_path(int base_fd, const std::string& path);

// openat(2) of `path` relative to `base_fd` with `flags` (O_CLOEXEC added),
// whatever its length. Fails with the errno of the first call that fails.
[[nodiscard]] OsResult<UniqueFd> open_long_path(int base_fd, const std::string& path, int flags);

}  // namespace olvane::platform
