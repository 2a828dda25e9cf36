// The desktop's applications and which one opens what: the Linux stand-in for
// the "open with" entries of the shell's context menu and for the per-user
// registration of the folder handler. Applications are desktop entries
// (".desktop" files) found through GIO; defaults live in the user's
// mimeapps.list ($XDG_CONFIG_HOME/mimeapps.list), which GIO and xdg-mime read.
//
// Calls read small files and block briefly (UI thread or blocking pool).
// mimeapps.list is read and written here as GIO writes it, from the XDG
// variables as they are at each call (GLib would keep the folders and the
// application index it saw first).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

struct DesktopApplication {
  std::string id;    // "org.gnome.gedit.desktop"
  std::string name;  // as the desktop shows it
};

// The applications registered for the file's content type, the default one
// first; empty when the file cannot be read.
[[nodiscard]] std::vector<DesktopApplication> applications_for_file(const std::string& posix_path);

// Starts the application with the file as its argument, from the argument
// vector of its Exec line (never through a shell), without waiting for it.
// kNoApplication when the id names no application or it cannot be started.
[[nodiscard]] OsResult<void> launch_application(const std::string& desktop_id,
                                                const std::string& posix_path);

// "$XDG_DATA_HOME/applications" (else ~/.local/share/applications), where the
// user's own desktop entries go; none without a home folder.
[[nodiscard]] std::optional<std::string> user_applications_folder();

// The id of the desktop's default application for `mime_type`; none when
// there is none.
[[nodiscard]] std::optional<std::string> default_application_for(std::string_view mime_type);

// The first default the user's mimeapps.list names for `mime_type`, read from
// the file as it is now; none when it names none.
[[nodiscard]] std::optional<std::string> user_default_application_for(std::string_view mime_type);

// Makes `desktop_id` the user's default for `mime_type`: first among the
// defaults and the added associations of the type in mimeapps.list, the other
// entries kept after it. The file is rewritten through a temporary sibling.
[[nodiscard]] OsResult<void> set_default_application(const std::string& desktop_id,
                                                     std::string_view mime_type);

// Takes `desktop_id` out of the defaults and added associations of
// `mime_type` in the user's mimeapps.list; every other application's entry
// stays.
[[nodiscard]] OsResult<void> remove_application_associations(const std::string& desktop_id,
                                                             std::string_view mime_type);

}  // namespace olvane::platform
