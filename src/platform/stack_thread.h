// Runs one piece of work on a new thread with a stack of a chosen size and
// waits for it: for start-up work that needs a larger stack than the main
// thread guarantees. Blocks the caller until the work returns.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/result.h"

namespace olvane::platform {

// Fails (and runs nothing) when the thread cannot be created.
[[nodiscard]] OsResult<void> run_on_stack_thread(std::size_t stack_bytes,
                                                 const std::function<void()>& work);

}  // namespace olvane::platform
