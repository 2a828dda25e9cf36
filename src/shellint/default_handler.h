// Olvane as the desktop's folder handler: get_default_explorer_status and
// set_default_file_explorer.
//
// Registering writes the per-user values that name the handler program
// (Software\Classes\Folder and Directory open commands, the "Abrir aquí con
// Olvane" background entry) into the emulated registry (platform/key_store.h),
// then puts olvane.desktop into the user's applications folder and makes it
// the default for inode/directory in mimeapps.list, remembering the default it
// replaces. Unregistering deletes those keys, gives the folders back to the
// remembered default when Olvane still holds them, and removes only Olvane's
// own entries from mimeapps.list.
//
// The handler program is the `olvane` launcher beside the running executable
// (itself when there is none); paths in the values and in current_exe are in
// Windows form. Calls read and write small files (the UI thread may make
// them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::shellint {

inline constexpr std::string_view kDesktopId = "olvane.desktop";
inline constexpr std::string_view kFolderType = "inode/directory";

struct DefaultExplorerStatus {
  bool is_default = false;
  std::string current_exe;
  std::optional<std::string> registered_command;
  bool is_installed_copy = false;
  bool operator==(const DefaultExplorerStatus&) const = default;
};

// The POSIX path of the handler program; none when it cannot be found.
[[nodiscard]] OsResult<std::string> handler_program_path();

// `program` is the handler program's POSIX path, none when unknown.
[[nodiscard]] DefaultExplorerStatus default_explorer_status(const platform::PathMap& drives,
                                                            const OsResult<std::string>& program);

[[nodiscard]] Result<DefaultExplorerStatus> set_default_file_explorer(
    const platform::PathMap& drives, const OsResult<std::string>& program, bool enable);

// The text of the desktop entry that starts `program` with the folder's URI.
[[nodiscard]] std::string handler_desktop_entry(std::string_view program);

void write_default_explorer_status(json::Writer& writer, const DefaultExplorerStatus& status);

}  // namespace olvane::shellint
