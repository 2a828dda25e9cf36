// Permanent removal: the Linux stand-in for DeleteFileW and for removing a
// folder tree. Symbolic links are removed as links wherever they are met,
// the one given as the path included; what they point to is never touched.
//
// Calls block on the file system: run them on the blocking pool. Any thread.
#pragma once

#include <string>

#include "platform/file_copy.h"
#include "platform/result.h"

namespace olvane::platform {

// Removes the folder `posix_path` with everything in it. Stops at the first
// entry that cannot be removed and fails with its errno; what was removed
// before stays removed.
[[nodiscard]] OsResult<void> remove_tree(const std::string& posix_path);

// Removes one file or link (never a folder: EISDIR).
[[nodiscard]] OsResult<void> remove_file(const std::string& posix_path);

// Removes the entry `name` (raw bytes) of the open folder `folder`: a file or
// link, or an empty folder when `is_folder`.
[[nodiscard]] OsResult<void> remove_at(const OpenFolder& folder, const std::string& name,
                                       bool is_folder);

}  // namespace olvane::platform
