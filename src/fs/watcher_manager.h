// WatcherManager: the directory watchers of the panes, by pane id (compared
// exactly), at most one per pane, behind one lock that is held for a whole
// watch or unwatch, so watch and unwatch calls of all panes are serialised.
//
// watch blocks briefly (the folder's registration with the kernel and the
// start of the watcher's thread); both calls run on the UI thread of the
// synchronous commands. A trailing emission already scheduled when a watcher
// is removed or replaced still happens, once; none happens after the manager
// itself is gone.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "fs/directory_watcher.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::fs {

class WatcherManager {
 public:
  using Emit = std::function<void(const FsChangedEvent&)>;

  explicit WatcherManager(TrailingScheduler schedule = schedule_on_thread);
  ~WatcherManager();
  WatcherManager(const WatcherManager&) = delete;
  WatcherManager& operator=(const WatcherManager&) = delete;

  // Removes the pane's watcher first, then watches `path` (a folder, or a
  // file through its folder) and reports its changes through `emit` with the
  // pane id and `path` as given. A path that names neither an existing folder
  // nor an existing file fails with "Input watch path is neither a file nor a
  // directory." and leaves the pane without a watcher.
  [[nodiscard]] Result<void> watch(const platform::PathMap& drives, const std::string& pane_id,
                                   const std::string& path, Emit emit);

  // Removes and stops the pane's watcher, if it has one.
  void unwatch(const std::string& pane_id);

  [[nodiscard]] bool is_watching(const std::string& pane_id) const;

 private:
  class PaneWatcher;
  // Closed when the manager goes, so that a trailing emission that outlives
  // it sends nothing; emissions hold it while they run.
  struct EmitGate {
    std::mutex mutex;
    bool open = true;
  };

  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<PaneWatcher>> watchers_;
  std::shared_ptr<EmitGate> gate_;
  TrailingScheduler schedule_;
};

}  // namespace olvane::fs
