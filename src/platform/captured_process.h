// Running a command-line tool and reading what it prints: the stand-in for
// CreateProcess with CREATE_NO_WINDOW and redirected pipes. The program gets
// an argv vector (never a shell), /dev/null as standard input, and no
// descriptor of ours above standard error (a daemon it forks must not keep
// our sockets or pipes). Both pipes are drained together, so a tool that
// fills one while we wait on the other cannot stall.
//
// Blocks until the program ends or is killed: call it off the task runtime's
// workers (the blocking pool), or from a task that accepts the wait.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

struct CapturedRun {
  int exit_code = 0;  // 128 + N when signal N ended it
  std::string out;
  std::string err;
};

// Runs the program at `program` (a POSIX path, not searched on PATH) with
// `args` after it. Fails with the errno of the start (ENOENT, EACCES, ...) or
// with ETIMEDOUT once `limit` has passed and the program has been killed
// (SIGKILL) and reaped. After the program ends, what its pipes still hold is
// read without waiting for a child of it that keeps them open.
[[nodiscard]] OsResult<CapturedRun> run_captured(const std::string& program,
                                                 const std::vector<std::string>& args,
                                                 std::chrono::milliseconds limit);

// Whether `path` names a regular file (links followed) that we may execute.
[[nodiscard]] bool is_executable_file(const std::string& path);

}  // namespace olvane::platform
