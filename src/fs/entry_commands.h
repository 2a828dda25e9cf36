// The single-entry actions of the toolbar and context menu: create a folder or
// an empty file, rename an entry, open an entry with its default program, open
// a terminal or VS Code on a folder, show the properties window; and the
// watch of a pane's folder. Paths are Windows paths through `drives`.
//
// Every call blocks for one file-system or launcher call; the commands run
// them on the UI thread. Failures are the user's Spanish texts. A failure
// leaves the disk as it was; a change already made stays when only building
// the reply's entry fails afterwards.
#pragma once

#include <string>
#include <string_view>

#include "fs/file_entry.h"
#include "fs/watcher_manager.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::fs {

// Creates parent\name (name trimmed; a name holding "\" reaches below parent)
// with every missing folder above it. An existing folder there is success.
[[nodiscard]] Result<FileEntry> create_folder(const platform::PathMap& drives,
                                              std::string_view parent, std::string_view name);

// Creates parent\name (name trimmed) as a new empty file; never replaces or
// truncates anything, and does not create a missing parent.
[[nodiscard]] Result<FileEntry> create_file(const platform::PathMap& drives,
                                            std::string_view parent, std::string_view name);

// Renames `path` to new_name (trimmed) in the same folder. A target that
// exists is refused unless it is the entry itself (a change of letter case).
[[nodiscard]] Result<FileEntry> rename_entry(const platform::PathMap& drives, std::string_view path,
                                             std::string_view new_name);

// Opens a local path or a web address ("https://...") with the default
// application; does not wait for it.
[[nodiscard]] Result<void> open_entry(const platform::PathMap& drives, std::string_view path);

// Opens the user's terminal in the folder (a file's own folder for a file).
[[nodiscard]] Result<void> open_in_terminal(const platform::PathMap& drives, std::string_view path);

// Starts VS Code (`code`) on the path.
[[nodiscard]] Result<void> open_in_vscode(const platform::PathMap& drives, std::string_view path);

// Asks the file manager for its properties window of the path.
[[nodiscard]] Result<void> show_properties(const platform::PathMap& drives, std::string_view path);

// Watches `path` for the pane, or only drops the pane's watcher when `path` is
// a virtual location (home and the other "olvane://" views, "tag://", cloud
// "gdrive://" / "onedrive://", phone "mirtal://").
[[nodiscard]] Result<void> watch_directory(WatcherManager& watchers,
                                           const platform::PathMap& drives,
                                           const std::string& pane_id, const std::string& path,
                                           WatcherManager::Emit emit);

}  // namespace olvane::fs
