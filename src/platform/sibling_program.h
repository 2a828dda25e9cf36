// Handing the process over to a program installed in the same folder as the
// running executable: the small launcher that users start decides the cases
// that need no window and otherwise becomes the window program.
//
// Does not block; on success the call does not return.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

// The path of `name` in the folder of the running executable, found through
// /proc/self/exe (so a symbolic link to the executable leads to its real
// folder).
[[nodiscard]] OsResult<std::string> sibling_program_path(std::string_view name);

// Replaces this process with `program`, giving it `args` (its argv, the
// program path as the caller was started with it first) and the unchanged
// environment. Returns only on failure, with the errno of the exec.
[[nodiscard]] std::error_code replace_process(const std::string& program,
                                              const std::vector<std::string>& args);

}  // namespace olvane::platform
