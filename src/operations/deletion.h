// Deleting entries, to the desktop Trash or permanently. The one function
// serves the `delete_entries` command, the delete kind of the operation queue
// and the MCP server's Trash tool.
//
// Blocking: call it on the blocking pool (or on an operation's blocking
// thread), never on the UI thread. Holds no lock of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::operations {

// An empty list succeeds at once.
//
// Neither mode ever deletes the folder of a drive or the user's profile
// folder, however the path spells it ("D:\docs\..\.." is D:\): such a path
// fails the whole call before anything is deleted.
//
// permanent: each path in order; a folder is removed with its whole tree, a
// file or link (links are never followed) on its own; a path that does not
// exist is skipped. The first failure stops with "Error eliminando '{}': {}";
// what was removed before stays removed.
//
// Trash: every path is checked first (it must exist, must not be a drive root
// and its Trash must be reachable); any failure there sends nothing. Then each
// entry is moved into its Trash; items that fail are reported together after
// the others have gone. Failures read "No se pudo enviar a la Papelera de
// reciclaje: {}".
[[nodiscard]] Result<void> delete_entries_blocking(const platform::PathMap& drives,
                                                   const std::vector<std::string>& paths,
                                                   bool permanent);

}  // namespace olvane::operations
