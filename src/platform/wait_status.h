// A finished child's exit code from its waitpid status, as a shell reports
// it: its own code, or 128 plus the signal that ended it.
#pragma once

#include <sys/wait.h>

namespace olvane::platform {

[[nodiscard]] inline int exit_code_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return 128;
}

}  // namespace olvane::platform
