/*
 * Takes the program to start from an environment variable and starts it asynchronously with the
 * location as its only argument, searching PATH and passing the user environment; a missing
 * program or a failed start only writes a message to stderr.
 */
#include "shell/outside_command.h"

#include <glib.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/user_environment.h"

namespace olvane::shell {

void hand_shell_location_over(std::string_view location) {
  const char* command = std::getenv(kShellLocationCommandVariable);
  const std::string text(location);
  // An empty value counts the same as an unset one.
  if (command == nullptr || *command == '\0') {
    std::cerr << "olvane: no program is configured for the shell location " << text << " ("
              << kShellLocationCommandVariable << ")\n";
    return;
  }
  char* argv[] = {const_cast<char*>(command), const_cast<char*>(text.c_str()), nullptr};
  GError* error = nullptr;
  // GLib reaps the child itself; it is not waited for.
  if (!g_spawn_async(nullptr, argv, platform::user_environment(), G_SPAWN_SEARCH_PATH, nullptr,
                     nullptr, nullptr, &error)) {
    std::cerr << "olvane: cannot start " << command << ": " << error->message << '\n';
    g_error_free(error);
    return;
  }
}

}  // namespace olvane::shell
