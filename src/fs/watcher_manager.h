// WatcherManager: the directory watchers of the panes, by pane id, behind one
// lock held for a whole watch or unwatch.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace olvane::fs {

class PaneWatcher {
 public:
  virtual ~PaneWatcher() = default;
};

struct WatcherManager {
  std::mutex mutex;
  std::unordered_map<std::string, std::unique_ptr<PaneWatcher>> watchers;
};

}  // namespace olvane::fs
