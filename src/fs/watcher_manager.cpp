/*
 * Keeps one directory watch per pane id. watch replaces the pane's watcher, then connects a
 * platform DirectoryWatcher to a ThrottledEmitter. That emitter's callback sends FsChangedEvent
 * through a gate shared with every callback. The destructor clears all watchers and then closes
 * the gate, so any callback that runs afterwards emits nothing.
 */
#include "fs/watcher_manager.h"

#include "platform/directory_watcher.h"
#include "platform/error_text.h"

namespace olvane::fs {

class WatcherManager::PaneWatcher {
 public:
  explicit PaneWatcher(std::unique_ptr<ThrottledEmitter> emitter) : emitter_(std::move(emitter)) {}

  // The folder watch is destroyed first: its thread is the one that uses the
  // emitter.
  std::unique_ptr<ThrottledEmitter> emitter_;
  std::unique_ptr<platform::DirectoryWatcher> folder_;
};

namespace {

constexpr const char* kNotFileNorFolder = "Input watch path is neither a file nor a directory.";

// A missing path, a path that is not a folder and a missing device all get one fixed message;
// other errors get the general I/O text.
std::string watch_failure_text(std::error_code error) {
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
      error == std::errc::no_such_device)
    return kNotFileNorFolder;
  return platform::io_error_text(error);
}

}  // namespace

WatcherManager::WatcherManager(TrailingScheduler schedule)
    : gate_(std::make_shared<EmitGate>()), schedule_(std::move(schedule)) {}

WatcherManager::~WatcherManager() {
  {
    std::lock_guard lock(mutex_);
    watchers_.clear();
  }
  std::lock_guard gate_lock(gate_->mutex);
  gate_->open = false;
}

Result<void> WatcherManager::watch(const platform::PathMap& drives, const std::string& pane_id,
                                   const std::string& path, Emit emit) {
  std::lock_guard lock(mutex_);
  // The old watcher is dropped first, so a failure below leaves the pane unwatched rather than
  // still watching its previous folder.
  watchers_.erase(pane_id);

  const auto posix = drives.to_posix(path);
  if (!posix) return fail(kNotFileNorFolder);
  // The event is built once, from the pane id and the path as given, and every throttled emit
  // sends that same event.
  auto callback = [gate = gate_, emit = std::move(emit), event = FsChangedEvent{pane_id, path}] {
    std::lock_guard gate_lock(gate->mutex);
    if (gate->open) emit(event);
  };
  auto watcher = std::make_unique<PaneWatcher>(
      std::make_unique<ThrottledEmitter>(std::move(callback), kThrottleInterval, schedule_));
  auto folder = platform::DirectoryWatcher::create(
      *posix, [emitter = watcher->emitter_.get()] { emitter->handle_event(); });
  if (!folder) return fail(watch_failure_text(folder.error()));
  watcher->folder_ = std::move(*folder);
  watchers_.emplace(pane_id, std::move(watcher));
  return {};
}

void WatcherManager::unwatch(const std::string& pane_id) {
  std::lock_guard lock(mutex_);
  watchers_.erase(pane_id);
}

bool WatcherManager::is_watching(const std::string& pane_id) const {
  std::lock_guard lock(mutex_);
  return watchers_.contains(pane_id);
}

}  // namespace olvane::fs
