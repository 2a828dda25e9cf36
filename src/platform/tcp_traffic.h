// What a connected TCP socket has carried so far, from the kernel's own
// counts (TCP_INFO) rather than from what its reader has seen: a server can
// tell a client whose first bytes have arrived from one that has sent
// nothing, before the connection's reader has woken to them. The sockets
// asked are only looked at, never read; since a descriptor number may be
// closed and given to another socket meanwhile, each socket has an identity
// to compare. Calls never block; any thread may make them.
#pragma once

#include <cstdint>
#include <optional>

namespace olvane::platform {

// The socket `descriptor` holds now, as a number no other socket of the
// system ever has (SO_COOKIE); none when it holds no socket.
[[nodiscard]] std::optional<std::uint64_t> socket_identity(int descriptor);

// Whether the peer of the connected TCP socket `descriptor` has sent any
// data, read or not; a hang-up alone is none. False when the descriptor
// holds no TCP socket.
[[nodiscard]] bool tcp_peer_has_sent(int descriptor);

}  // namespace olvane::platform
