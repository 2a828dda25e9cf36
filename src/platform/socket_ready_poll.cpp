/*
 * Both checks are one poll on the single descriptor; the immediate check is the bounded wait with
 * a zero timeout.
 */
#include <poll.h>

#include <cerrno>

#include "platform/socket_ready.h"

namespace olvane::platform {

bool socket_ready_now(int descriptor, SocketDirection direction) {
  return socket_ready_within(descriptor, direction, std::chrono::milliseconds(0));
}

bool socket_ready_within(int descriptor, SocketDirection direction,
                         std::chrono::milliseconds timeout) {
  pollfd entry{};
  entry.fd = descriptor;
  entry.events = direction == SocketDirection::kRead ? POLLIN : POLLOUT;
  int count = 0;
  do {
    count = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  } while (count < 0 && errno == EINTR);
  // Error and hang-up bits are set in revents even unasked, so they count as ready.
  return count > 0 && entry.revents != 0;
}

}  // namespace olvane::platform
