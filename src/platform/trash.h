// The desktop Trash: the Linux stand-in for deleting to the Recycle Bin with
// IFileOperation. Follows the freedesktop.org Trash specification, so entries
// sent here are listed by `gio trash --list` and `trash-list` and can be put
// back with `trash-restore` or a file manager.
//
// An entry on the file system of $XDG_DATA_HOME (else ~/.local/share) goes to
// $XDG_DATA_HOME/Trash; an entry on another mount goes to $topdir/.Trash/$uid
// when the administrator prepared a sticky, non-link $topdir/.Trash, else to
// $topdir/.Trash-$uid. Each entry gets a .trashinfo file in info/ (its
// percent-encoded original path, absolute for the home Trash and relative to
// $topdir otherwise, and the local deletion time) written before the entry is
// renamed into files/; a failed rename removes the info file again. Nothing
// is ever copied: an entry whose Trash cannot be reached by a rename fails.
//
// Calls block on the file system: run them on the blocking pool. Any thread.
#pragma once

#include <string>

#include "platform/result.h"

namespace olvane::platform {

// The Trash folder (holding files/ and info/) that would receive the entry
// `posix_path`, created with its two subfolders (mode 0700) when missing.
// Fails with the errno of reading the entry or of preparing the folder.
[[nodiscard]] OsResult<std::string> trash_folder_for(const std::string& posix_path);

// Moves the entry `posix_path` (a link is moved as the link) into its Trash.
// Returns the name it was given under files/.
[[nodiscard]] OsResult<std::string> move_to_trash(const std::string& posix_path);

// The text of a .trashinfo file's Path key: every byte but the unreserved
// ones (A-Z a-z 0-9 - . _ ~) and "/" as %XX. "/tmp/a b%" -> "/tmp/a%20b%25".
[[nodiscard]] std::string trash_info_path(std::string_view path);

}  // namespace olvane::platform
