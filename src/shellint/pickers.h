// pick_folder and pick_file: one local path chosen in the system's file
// chooser, modal to the main window. Blocking: the blocking pool runs them
// while the chooser itself runs on the UI thread.
#pragma once

#include <optional>
#include <string>

#include "platform/path_map.h"
#include "platform/result.h"
#include "shellint/desktop.h"

namespace olvane::shellint {

// The chosen path in Windows form, none when the user cancelled. A chooser
// that cannot be shown fails with "No se pudo abrir selector de carpetas: {}"
// (of files for kFile); a chosen path outside every drive fails with the
// error of a path that cannot be found.
[[nodiscard]] Result<std::optional<std::string>> pick_path_blocking(Desktop& desktop,
                                                                    const platform::PathMap& drives,
                                                                    PickerKind kind);

}  // namespace olvane::shellint
