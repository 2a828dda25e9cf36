// The UI thread of the desktop shell: the GTK main thread. Work posted from
// any thread is queued in order and run from the GLib main loop; nothing runs
// before the loop does, and nothing runs inline in post(). Work still queued
// when the object is destroyed is dropped without running.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "runtime/ui_thread.h"

namespace olvane::shell {

class GtkUiThread final : public runtime::UiThread {
 public:
  // Construct on the thread that runs the GTK main loop.
  GtkUiThread();
  ~GtkUiThread() override;
  GtkUiThread(const GtkUiThread&) = delete;
  GtkUiThread& operator=(const GtkUiThread&) = delete;

  void post(std::function<void()> fn) override;
  bool is_current() const override { return std::this_thread::get_id() == owner_; }

 private:
  static int run_queued(void* self);

  std::thread::id owner_;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  unsigned wake_source_ = 0;  // the idle source that runs the queue, 0 when none
};

}  // namespace olvane::shell
