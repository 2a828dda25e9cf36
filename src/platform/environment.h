// Environment variables as a Windows program sees them. Linux has no
// COMPUTERNAME: when it is not set, the machine's host name (gethostname)
// stands in for it; a set value wins, even an empty one. Every other name is
// read as it stands.
//
// Reads the process environment anew at each call; never blocks. Any thread,
// as long as nobody changes the environment meanwhile.
#pragma once

#include <optional>
#include <string>

namespace olvane::platform {

// The variable's value, or none when it is not set.
[[nodiscard]] std::optional<std::string> environment_variable(const std::string& name);

}  // namespace olvane::platform
