// Starting other programs for the user: the default application of a file or
// web address, a terminal, VS Code, and the file manager's properties window.
// The Linux stand-in for ShellExecuteExW, wt.exe / powershell.exe and
// cmd /C code.
//
// Programs are started with an argv vector, never through a shell, and
// detached: they are not waited for, not reaped by this process (a middle
// process is), run in a session of their own, and read stdin from and write
// stdout to /dev/null. Every call blocks until the program has been started
// (or, for the default application and the properties window, until `gio`
// or the file manager has taken the request); call them from the UI thread of
// a synchronous command or from the blocking pool.
#pragma once

#include <string>
#include <system_error>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

// Failures that have no errno. Their messages are what the user reads, in
// Spanish.
enum class LaunchError {
  kNoApplication = 1,  // no application takes the file or address
  kNoFileManager,      // no file manager on the session bus shows properties
};

[[nodiscard]] const std::error_category& launch_category();
[[nodiscard]] std::error_code make_error_code(LaunchError error);

// Starts `argv` (argv[0] searched on PATH) in `working_folder` (empty: this
// process's). Fails with the errno of the start: ENOENT for a program or
// folder that is not there, EACCES, ...
[[nodiscard]] OsResult<void> start_detached(const std::vector<std::string>& argv,
                                            const std::string& working_folder = {});

// Opens `target` with the desktop's default application through `gio open`:
// an absolute POSIX path (which must exist: else its lstat errno) or an
// address with a scheme ("https://...", "mailto:..."). Waits for `gio` to hand
// it over, not for the application. A target of any other form fails with
// EINVAL; `gio` failing (no application, unknown scheme) with kNoApplication.
[[nodiscard]] OsResult<void> open_with_default_application(const std::string& target);

// Starts the user's terminal with `posix_folder` as its working folder: the
// first of $TERMINAL, x-terminal-emulator, gnome-terminal, konsole and xterm
// that can be started. The folder must exist (else its stat errno); ENOENT
// when no terminal can be found.
[[nodiscard]] OsResult<void> open_terminal(const std::string& posix_folder);

// Starts `code` (found on PATH) with `posix_path` as its one argument.
[[nodiscard]] OsResult<void> open_in_code(const std::string& posix_path);

// Asks the file manager to show its properties window of `posix_path`, over
// the session bus (org.freedesktop.FileManager1.ShowItemProperties). The path
// must exist (else its lstat errno); kNoFileManager when there is no session
// bus or no file manager answers within 5 s.
[[nodiscard]] OsResult<void> show_item_properties(const std::string& posix_path);

}  // namespace olvane::platform

template <>
struct std::is_error_code_enum<olvane::platform::LaunchError> : std::true_type {};
