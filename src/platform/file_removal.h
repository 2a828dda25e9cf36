// Permanent removal: the Linux stand-in for DeleteFileW and for removing a
// folder tree. Symbolic links are removed as links wherever they are met,
// the one given as the path included; what they point to is never touched.
//
// Calls block on the file system: run them on the blocking pool. Any thread.
#pragma once

#include <string>

#include "platform/result.h"

namespace olvane::platform {

// Removes the folder `posix_path` with everything in it. Stops at the first
// entry that cannot be removed and fails with its errno; what was removed
// before stays removed.
[[nodiscard]] OsResult<void> remove_tree(const std::string& posix_path);

// Removes one file or link (never a folder: EISDIR).
[[nodiscard]] OsResult<void> remove_file(const std::string& posix_path);

}  // namespace olvane::platform
