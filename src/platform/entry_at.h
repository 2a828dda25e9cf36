// Entries made, renamed and removed inside a folder held open by its
// descriptor, so that a folder swapped for a link after it was checked is
// never written through: the Linux stand-in for CreateFileW with CREATE_NEW
// and MoveFileEx without MOVEFILE_REPLACE_EXISTING, relative to an open
// folder.
//
// Calls block on the file system (blocking pool). Any thread.
#pragma once

#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

// A new file `name` in the folder, write-only, mode 0600; EEXIST when
// anything (a link included) is at the name.
[[nodiscard]] OsResult<UniqueFd> create_private_file_at(int folder_fd, const std::string& name);

// Gives the open file the mode a new file gets by default: 0666 less the
// process's umask.
[[nodiscard]] OsResult<void> give_default_file_mode(int fd);

// Renames `from` to `to` within the folder; EEXIST when anything, a dangling
// link included, is at `to`, and nothing changes. Where the file system
// refuses renameat2(RENAME_NOREPLACE), a hard link and an unlink keep the
// same rule.
[[nodiscard]] OsResult<void> rename_no_replace_at(int folder_fd, const std::string& from,
                                                  const std::string& to);

// Removes the file `name` from the folder; failures are ignored.
void remove_file_at(int folder_fd, const std::string& name) noexcept;

}  // namespace olvane::platform
