// Grouping: a selection of entries moved into a folder made for them inside
// a parent folder. Serves the `group_entries_into_folder` command and the MCP
// server's grouping tool.
//
// Blocking: run it on the blocking pool. Holds no lock and does not wait for
// the operation queue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::operations {

// Creates parent\folder_name (trimmed; a name with "\" nests folders, but
// never reaches outside parent) with any missing levels, or reuses it, and
// moves each path into it by a rename that never replaces anything. A path
// that does not exist, or a drive root, is skipped; an entry already in the
// folder stays. A name taken in the folder becomes "stem (n).ext" for the
// first free n from 1 to 999.
//
// Failures: "El nombre de la carpeta no puede estar vacío", "No se pudo crear
// carpeta: {}", "No se pudo mover '{}': {}" (the entries moved before stay in
// the folder). Replies the folder's FileEntry.
[[nodiscard]] Result<fs::FileEntry> group_entries_into_folder_blocking(
    const platform::PathMap& drives, std::string_view parent, std::string_view folder_name,
    const std::vector<std::string>& paths);

}  // namespace olvane::operations
