// The hidden temporaries ".olvane-<16 hex>.part" that a file is written to
// beside its target where the file system has no unnamed files (O_TMPFILE).
// Each is locked (flock) by its writer first and only then marked as this
// program's own with the extended attribute "user.olvane.leftover"; the
// clean-up removes a file only while it carries that mark and no writer holds
// its lock, so a user's or another program's file of the same shape is never
// touched, nor one still being created. Where the file system keeps no
// extended attributes nothing is marked, and a leftover a crash left there
// stays where it is.
//
// Calls block on the file system (blocking pool). Any thread.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

struct HiddenTemporary {
  UniqueFd file;
  std::string name;  // relative to the folder it was made in, `prefix` included
};

// A fresh name of the temporaries' shape.
[[nodiscard]] std::string hidden_temporary_name();

// Creates a new temporary `prefix` + a fresh name relative to `folder_fd`
// (AT_FDCWD with a folder path as `prefix`), opened with `access` (O_WRONLY
// or O_RDWR) and `mode`, never through a link; then locks and marks it.
[[nodiscard]] OsResult<HiddenTemporary> create_hidden_temporary(int folder_fd,
                                                                const std::string& prefix,
                                                                int access, mode_t mode);

// Takes the mark off before the file is given its final name, so that the
// named file carries none; `mark_hidden_temporary` puts it back when naming
// failed and the file stays a temporary. Failures are ignored.
void unmark_hidden_temporary(int fd) noexcept;
void mark_hidden_temporary(int fd) noexcept;

// Removes the temporaries that a crash or a kill left in the folder: marked,
// and locked by nobody. Failures are ignored.
void remove_stale_temporaries_in(int folder_descriptor);

}  // namespace olvane::platform
