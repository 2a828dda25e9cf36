// Large replies in flight. A command whose reply turns out large (a listing of
// tens of thousands of entries: tens of MB of JSON, and more while it is
// built) is admitted before it builds the reply, and stays admitted until the
// reply has left the process: the hold travels with the reply and is dropped
// once the reply is handed over or sent. Per runtime, at most
// kLargeRepliesAtOnce are built or waiting to be sent at once, so many clients
// listing huge folders together cost a bounded amount of memory instead of one
// reply each. Small replies never wait here.
#pragma once

#include <cstddef>
#include <memory>

#include "runtime/runtime.h"

namespace olvane::runtime {

inline constexpr std::size_t kLargeRepliesAtOnce = 8;

using ReplyHold = std::shared_ptr<const void>;

// Waits (suspending the task, not a thread) for a free place among the large
// replies of the runtime the calling task runs on.
Task<ReplyHold> admit_large_reply();

}  // namespace olvane::runtime
