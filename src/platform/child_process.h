// Running a helper program to its end with a time limit: the Linux stand-in
// for the in-process shell extensions that Windows loads (thumbnail
// providers). The program gets an argv vector (never a shell), /dev/null as
// its standard input and output, and a process group of its own, which is
// killed when the time runs out.
//
// Blocks until the program ends or is killed: run it on the blocking pool.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

// Runs `argv` (argv[0] searched on PATH) and returns its exit status (128 + N
// when signal N ended it). Fails with the errno of the start (ENOENT for a
// missing program) or ETIMEDOUT after `limit`, once the group has been killed
// and the program reaped.
[[nodiscard]] OsResult<int> run_to_end(const std::vector<std::string>& argv,
                                       std::chrono::milliseconds limit);

}  // namespace olvane::platform
