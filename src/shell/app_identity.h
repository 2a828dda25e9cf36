// The application identifier, which also names the single-instance lock and
// socket: the launcher and the window program must agree on it. Free of GUI
// headers so the launcher can use it.
#pragma once

namespace olvane::shell {

inline constexpr const char* kAppIdentifier = "com.olvane.explorer";

}  // namespace olvane::shell
