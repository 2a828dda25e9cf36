/*
 * Runs the desktop's chooser and turns its answer into a Windows path. A chooser that cannot be
 * shown becomes a Spanish message naming folders or files, and a cancel passes through as none. A
 * chosen POSIX path is mapped through the drive table.
 */
#include "shellint/pickers.h"

#include "platform/error_text.h"

namespace olvane::shellint {

Result<std::optional<std::string>> pick_path_blocking(Desktop& desktop,
                                                      const platform::PathMap& drives,
                                                      PickerKind kind) {
  auto picked = desktop.pick(kind);
  if (!picked) {
    const std::string what = kind == PickerKind::kFolder ? "carpetas" : "archivos";
    return fail("No se pudo abrir selector de " + what + ": " + picked.error().text);
  }
  if (!*picked) return std::optional<std::string>();
  auto windows = drives.to_windows(**picked);
  // A path under no mapped drive is reported as a not-found I/O error, so the caller never
  // mistakes it for a cancel.
  if (!windows)
    return fail(
        platform::io_error_text(std::make_error_code(std::errc::no_such_file_or_directory)));
  return windows;
}

}  // namespace olvane::shellint
