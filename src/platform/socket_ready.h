// Whether a socket can be read or written right now, without waiting. The
// reactor reports readiness by edges; a reader that stopped before draining
// its socket asks here before it waits for the next edge. Never blocks.
#pragma once

namespace olvane::platform {

enum class SocketDirection { kRead, kWrite };

// True when a read (or write) would not block; also true on a socket error or
// hang-up, so the caller goes on and meets it.
[[nodiscard]] bool socket_ready_now(int descriptor, SocketDirection direction);

}  // namespace olvane::platform
