// Whether a socket can be read or written right now, without waiting. The
// reactor reports readiness by edges; a reader that stopped before draining
// its socket asks here before it waits for the next edge. Never blocks.
// And a wait of bounded length for it, for a thread that reads a socket
// without the reactor.
#pragma once

#include <chrono>

namespace olvane::platform {

enum class SocketDirection { kRead, kWrite };

// True when a read (or write) would not block; also true on a socket error or
// hang-up, so the caller goes on and meets it.
[[nodiscard]] bool socket_ready_now(int descriptor, SocketDirection direction);

// The same, waiting up to `timeout` for it; false when the time ran out.
[[nodiscard]] bool socket_ready_within(int descriptor, SocketDirection direction,
                                       std::chrono::milliseconds timeout);

}  // namespace olvane::platform
