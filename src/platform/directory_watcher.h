// DirectoryWatcher: change notifications for one folder, not its subfolders,
// where Windows code would use ReadDirectoryChangesW.
//
// `create` starts watching before it returns, so every change made after it
// returned is reported. Each watcher reads its notifications on a thread of its
// own ("olv-watch") and calls `on_change` there once per notification: a name
// created, removed or moved in or out, a write, or a change of attributes,
// permissions or times. What changed is not reported. When the watch queue
// overflowed the kernel's limit `on_change` is called once for all that was
// lost. Notifications that only say the watch itself ended (the folder was
// removed or unmounted) are dropped.
//
// A path that names a file is watched through its folder and reports changes
// of that file only. Destroying the watcher stops its thread and waits for it;
// `on_change` is never called after the destructor returned.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/result.h"

namespace olvane::platform {

class DirectoryWatcher {
 public:
  using OnChange = std::function<void()>;

  // Blocks briefly (a stat and the kernel registration). Fails with the errno
  // of stat for a path that does not exist (ENOENT, ENOTDIR), with ENODEV for
  // something that is neither a folder nor a regular file, and with the errno
  // of inotify or thread creation otherwise.
  [[nodiscard]] static OsResult<std::unique_ptr<DirectoryWatcher>> create(
      const std::string& posix_path, OnChange on_change);

  virtual ~DirectoryWatcher() = default;

 protected:
  DirectoryWatcher() = default;
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;
};

}  // namespace olvane::platform
