// Creating new folders and empty files: the Linux stand-in for
// CreateDirectoryW and CreateFileW(CREATE_NEW).
//
// Calls block on the file system; run them on the blocking pool or in a
// synchronous command. Any thread. Both leave the disk as it was when they
// fail.
#pragma once

#include <string>
#include <vector>

#include "platform/file_copy.h"
#include "platform/result.h"

namespace olvane::platform {

// Creates the folder `posix_path` and every missing folder above it. A folder
// that already exists there (a link to a folder included) is success; a file
// there fails with EEXIST. When a level cannot be created, the levels this
// call created are removed again and the errno of the failing mkdir is
// returned.
[[nodiscard]] OsResult<void> create_folder_tree(const std::string& posix_path);

// Opens the folder that `names` leads to from `top`, one level at a time
// through the open folders, creating each missing level (0777 less the umask)
// as it goes; no names gives `top` again. A link on the way is never
// followed, whatever it points to: it fails with ELOOP, and a file there with
// ENOTDIR. A name that is empty, "." or ".." or holds "/" fails with EINVAL.
// When a level fails, the levels this call created are removed again.
[[nodiscard]] OsResult<OpenFolder> create_folders_at(const OpenFolder& top,
                                                     const std::vector<std::string>& names);

// Creates `posix_path` as a new empty file (permissions 0666 less the umask)
// and closes it. Never opens an existing file, nor follows a link at the path
// (a dangling link fails with EEXIST); a missing parent folder fails with
// ENOENT and is not created.
[[nodiscard]] OsResult<void> create_new_file(const std::string& posix_path);

// Creates the one folder `name` (0777 less the umask) inside the open folder
// `folder_fd`. A name that is empty, "." or ".." or holds "/" fails with
// EINVAL; an entry already there, a link included, fails with EEXIST.
[[nodiscard]] OsResult<void> create_folder_in(int folder_fd, const std::string& name);

}  // namespace olvane::platform
