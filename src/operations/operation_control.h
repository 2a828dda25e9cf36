// OperationControl: how pause, resume and cancel reach a running operation.
// The commands set the flags and wake the notifier; the worker and the
// executor read the flags without a lock. Any thread.
#pragma once

#include <atomic>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/runtime.h"

namespace olvane::operations {

// Wakes every task waiting on it. A wake that comes between a waiter's check
// of its condition and the start of its wait is not lost: the waiter
// registers under the same lock that notify_all takes.
class Notifier {
 public:
  // Suspends the calling task (not its thread) while `keep_waiting()` is
  // true, checking again after every wake-up.
  runtime::Task<void> wait_while(std::function<bool()> keep_waiting);
  void notify_all();

 private:
  using Wake = boost::asio::experimental::concurrent_channel<void(boost::system::error_code)>;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Wake>> waiters_;
};

struct OperationControl {
  Notifier notifier;
  std::atomic<bool> paused{false};
  std::atomic<bool> cancelled{false};
};

}  // namespace olvane::operations
