/*
 * Each question is one getsockopt call, SO_COOKIE for the identity and TCP_INFO for the
 * received-byte count; a failed call gives the empty or false answer.
 */
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

#include "platform/tcp_traffic.h"

namespace olvane::platform {

std::optional<std::uint64_t> socket_identity(int descriptor) {
  std::uint64_t cookie = 0;
  socklen_t size = sizeof cookie;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_COOKIE, &cookie, &size) != 0) return std::nullopt;
  return cookie;
}

bool tcp_peer_has_sent(int descriptor) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return false;
  // Kernels before 4.1 fill the record only up to an earlier field.
  if (size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
    return false;
  // The kernel counts bytes on arrival, so bytes not yet read count too.
  return info.tcpi_bytes_received > 0;
}

}  // namespace olvane::platform
