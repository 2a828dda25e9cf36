// The watcher of one pane: a folder watch whose changes are reported as
// "fs-changed" at most about once every 280 ms.
//
// ThrottledEmitter lets the first change after a quiet period through at once
// and folds every further change within the interval into one trailing
// emission, made when the interval since the previous emission has passed.
// handle_event is called on the folder watcher's thread; trailing emissions
// run on short-lived threads of their own. When a trailing emission cannot be
// scheduled it is made at once instead, so the watcher never goes silent.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "json/writer.h"

namespace olvane::fs {

inline constexpr std::chrono::nanoseconds kThrottleInterval = std::chrono::milliseconds(280);

// The payload of "fs-changed": the pane id and the path exactly as they were
// given to the watch, never the path of the entry that changed.
struct FsChangedEvent {
  std::string pane_id;
  std::string path;
};

void write_fs_changed_event(json::Writer& writer, const FsChangedEvent& event);

// Runs `task` once after `delay`, elsewhere; false when that cannot be
// arranged (the task is then dropped).
using TrailingScheduler =
    std::function<bool(std::chrono::nanoseconds delay, std::function<void()> task)>;

// A short-lived detached thread ("olv-fs-trail") that sleeps, then runs the task.
[[nodiscard]] bool schedule_on_thread(std::chrono::nanoseconds delay, std::function<void()> task);

class ThrottledEmitter {
 public:
  using Callback = std::function<void()>;

  explicit ThrottledEmitter(Callback callback,
                            std::chrono::nanoseconds interval = kThrottleInterval,
                            TrailingScheduler schedule = schedule_on_thread);

  // One change. The callback runs on this thread (leading emission), later on
  // a scheduled task (trailing emission), or not at all when a trailing
  // emission is already pending. Never called with the throttle lock held.
  void handle_event();

 private:
  struct Throttle {
    std::mutex mutex;
    std::optional<std::chrono::steady_clock::time_point> last_emission;
    bool pending = false;
  };

  std::shared_ptr<const Callback> callback_;
  std::shared_ptr<Throttle> throttle_;
  std::chrono::nanoseconds interval_;
  TrailingScheduler schedule_;
};

}  // namespace olvane::fs
