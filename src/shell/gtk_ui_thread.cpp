#include "shell/gtk_ui_thread.h"

#include <glib.h>

namespace olvane::shell {

GtkUiThread::GtkUiThread() : owner_(std::this_thread::get_id()) {}

GtkUiThread::~GtkUiThread() {
  std::lock_guard lock(mutex_);
  if (wake_source_ != 0) g_source_remove(wake_source_);
}

void GtkUiThread::post(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(fn));
  if (wake_source_ != 0) return;
  // An idle source on the default context: it runs on the loop's thread only.
  // (g_main_context_invoke would run inline when the caller can take the
  // context, for example before the loop starts.)
  wake_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkUiThread::run_queued, this, nullptr);
}

int GtkUiThread::run_queued(void* self) {
  auto& ui = *static_cast<GtkUiThread*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(ui.mutex_);
    batch.swap(ui.queue_);
    ui.wake_source_ = 0;
  }
  for (auto& fn : batch) fn();
  return G_SOURCE_REMOVE;
}

}  // namespace olvane::shell
