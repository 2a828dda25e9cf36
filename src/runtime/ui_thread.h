// "Run this on the UI thread." Synchronous commands, the event delivery and
// everything that touches the window run on one thread. The desktop shell
// supplies its GTK main thread; hosts without a toolkit (the loopback bridge,
// tests) use OwnUiThread, a thread of its own with a FIFO queue.
#pragma once

#include <boost/asio/io_context.hpp>
#include <functional>
#include <optional>
#include <thread>

namespace olvane::runtime {

class UiThread {
 public:
  virtual ~UiThread() = default;
  // Queues `fn` to run on the UI thread after everything queued before it.
  // Callable from any thread; never runs `fn` inline.
  virtual void post(std::function<void()> fn) = 0;
  virtual bool is_current() const = 0;
};

class OwnUiThread final : public UiThread {
 public:
  OwnUiThread();
  ~OwnUiThread() override;
  OwnUiThread(const OwnUiThread&) = delete;
  OwnUiThread& operator=(const OwnUiThread&) = delete;

  void post(std::function<void()> fn) override;
  bool is_current() const override;
  // Runs everything queued so far and waits for it; for tests and shutdown.
  void drain();

 private:
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::thread thread_;
};

}  // namespace olvane::runtime
