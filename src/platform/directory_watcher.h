// DirectoryWatcher: change notifications for one folder, not its subfolders,
// where Windows code would use ReadDirectoryChangesW.
//
// `create` starts watching before it returns, so every change made after it
// returned is reported. All watchers share one inotify instance of the
// process (the kernel allows each user only a few) and one thread reading it
// ("olv-watch"), which calls a watcher's `on_change` once per notification of
// its folder: a name created, removed or moved in or out, a write, or a change
// of attributes, permissions or times. What changed is not reported. When the
// watch queue overflowed the kernel's limit every `on_change` is called once
// for all that was lost. Notifications that only say the watch itself ended
// (the folder was removed or unmounted) are dropped.
//
// A path that names a file is watched through its folder and reports changes
// of that file only. Destroying a watcher waits for a running `on_change` of
// it; `on_change` is never called after the destructor returned. `on_change`
// runs while the watchers are held still: it must neither create nor destroy a
// watcher.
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
  // of inotify or thread creation otherwise (ENOSPC when the kernel's limit
  // of watched folders is reached).
  [[nodiscard]] static OsResult<std::unique_ptr<DirectoryWatcher>> create(
      const std::string& posix_path, OnChange on_change);

  virtual ~DirectoryWatcher() = default;

 protected:
  DirectoryWatcher() = default;
  DirectoryWatcher(const DirectoryWatcher&) = delete;
  DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;
};

}  // namespace olvane::platform
