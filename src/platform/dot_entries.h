// "." and "..": the two entries every folder read returns and every reader
// and walker skips.
#pragma once

namespace olvane::platform {

[[nodiscard]] inline bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace olvane::platform
