/*
 * Keeps free permits as tokens buffered in a channel. The constructor fills it, acquire receives
 * one token, and a permit's release sends one back.
 */
#include "runtime/async_semaphore.h"

#include <boost/asio/use_awaitable.hpp>

namespace olvane::runtime {

AsyncSemaphore::Permit& AsyncSemaphore::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    release();
    // The permit this one held is released before it takes over `other`'s, so no token is lost.
    owner_ = std::exchange(other.owner_, nullptr);
  }
  return *this;
}

void AsyncSemaphore::Permit::release() {
  if (auto* owner = std::exchange(owner_, nullptr))
    owner->tokens_.try_send(boost::system::error_code{});
}

AsyncSemaphore::AsyncSemaphore(const boost::asio::any_io_executor& executor, std::size_t permits)
    : capacity_(permits), tokens_(executor, permits) {
  for (std::size_t i = 0; i < permits; ++i) tokens_.try_send(boost::system::error_code{});
}

boost::asio::awaitable<AsyncSemaphore::Permit> AsyncSemaphore::acquire() {
  co_await tokens_.async_receive(boost::asio::use_awaitable);
  co_return Permit(this);
}

}  // namespace olvane::runtime
