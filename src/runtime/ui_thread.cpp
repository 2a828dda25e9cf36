/*
 * Runs posted callables in FIFO order on one named thread that runs an io_context. The work guard
 * keeps run() going until the destructor resets it.
 */
#include "runtime/ui_thread.h"

#include <pthread.h>

#include <boost/asio/post.hpp>
#include <future>

namespace olvane::runtime {

OwnUiThread::OwnUiThread() : work_(io_.get_executor()) {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "olvane-ui");
    io_.run();
  });
}

OwnUiThread::~OwnUiThread() {
  work_.reset();
  if (thread_.joinable()) thread_.join();
}

void OwnUiThread::post(std::function<void()> fn) { boost::asio::post(io_, std::move(fn)); }

bool OwnUiThread::is_current() const { return std::this_thread::get_id() == thread_.get_id(); }

void OwnUiThread::drain() {
  // On its own thread, waiting on the queue would never return.
  if (is_current()) return;
  std::promise<void> done;
  post([&done] { done.set_value(); });
  done.get_future().wait();
}

}  // namespace olvane::runtime
