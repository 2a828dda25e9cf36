/*
 * Writes the "fs-changed" payload, provides the default trailing scheduler and implements the
 * throttle. ThrottledEmitter keeps the last emission time and the pending flag in a shared
 * Throttle, and shares its callback the same way, so a trailing task that holds copies of both
 * pointers can still update and emit after the emitter is gone.
 */
#include "fs/directory_watcher.h"

#include <pthread.h>

#include <system_error>
#include <thread>

namespace olvane::fs {

void write_fs_changed_event(json::Writer& writer, const FsChangedEvent& event) {
  writer.begin_object();
  writer.key("pane_id");
  writer.string(event.pane_id);
  writer.key("path");
  writer.string(event.path);
  writer.end_object();
}

bool schedule_on_thread(std::chrono::nanoseconds delay, std::function<void()> task) {
  try {
    // Constructing std::thread throws std::system_error when no thread can be started; that is
    // reported as false, and the detached thread owns the task.
    std::thread trailing([delay, task = std::move(task)] {
      std::this_thread::sleep_for(delay);
      task();
    });
    pthread_setname_np(trailing.native_handle(), "olv-fs-trail");
    trailing.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

ThrottledEmitter::ThrottledEmitter(Callback callback, std::chrono::nanoseconds interval,
                                   TrailingScheduler schedule)
    : callback_(std::make_shared<const Callback>(std::move(callback))),
      throttle_(std::make_shared<Throttle>()),
      interval_(interval),
      schedule_(std::move(schedule)) {}

void ThrottledEmitter::handle_event() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(throttle_->mutex);
  // A pending trailing emission absorbs this change.
  if (throttle_->pending) return;
  const auto now = Clock::now();
  // With no previous emission the elapsed time is the maximum, so the first change always emits at
  // once; negative gaps clamp to zero.
  const auto elapsed = throttle_->last_emission
                           ? std::max(Clock::duration::zero(), now - *throttle_->last_emission)
                           : Clock::duration::max();
  if (elapsed >= interval_) {
    throttle_->last_emission = now;
    lock.unlock();
    (*callback_)();
    return;
  }
  // Example: with a 280 ms interval and the last emission 100 ms ago, the trailing task is delayed
  // 180 ms; pending is set under the lock before scheduling.
  throttle_->pending = true;
  const bool scheduled =
      schedule_(interval_ - elapsed, [callback = callback_, throttle = throttle_] {
        {
          std::lock_guard trailing_lock(throttle->mutex);
          throttle->last_emission = Clock::now();
          throttle->pending = false;
        }
        (*callback)();
      });
  // When scheduling fails, the state is reset and the emission is made at once.
  if (scheduled) return;
  throttle_->pending = false;
  throttle_->last_emission = now;
  lock.unlock();
  (*callback_)();
}

}  // namespace olvane::fs
