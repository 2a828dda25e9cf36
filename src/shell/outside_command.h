// Shell locations the explorer does not show itself ("shell:Downloads",
// "::{CLSID}") go to an outside program named by OLVANE_SHELL_LOCATION_COMMAND,
// started with the location as its one argument and not waited for. No such
// program is configured by default: the location is then only logged. Never
// xdg-open, which could hand the location back to this program in a loop.
#pragma once

#include <string_view>

namespace olvane::shell {

inline constexpr const char* kShellLocationCommandVariable = "OLVANE_SHELL_LOCATION_COMMAND";

// Failures to start the program are logged and otherwise ignored.
void hand_shell_location_over(std::string_view location);

}  // namespace olvane::shell
