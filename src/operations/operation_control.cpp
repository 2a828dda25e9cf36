/*
 * Each wait round gets a fresh one-slot channel that is registered in the waiter list. notify_all
 * empties that list and sends once on every channel it took.
 */
#include "operations/operation_control.h"

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace olvane::operations {

runtime::Task<void> Notifier::wait_while(std::function<bool()> keep_waiting) {
  const auto executor = co_await boost::asio::this_coro::executor;
  for (;;) {
    auto wake = std::make_shared<Wake>(executor, 1);
    {
      std::lock_guard lock(mutex_);
      if (!keep_waiting()) co_return;
      waiters_.push_back(wake);
    }
    co_await wake->async_receive(boost::asio::use_awaitable);
  }
}

void Notifier::notify_all() {
  std::vector<std::shared_ptr<Wake>> woken;
  {
    std::lock_guard lock(mutex_);
    // The list is swapped out under the lock and sent to after, so a waiter that loops must
    // register again to see the next notify.
    woken.swap(waiters_);
  }
  for (const auto& wake : woken) wake->try_send(boost::system::error_code{});
}

}  // namespace olvane::operations
