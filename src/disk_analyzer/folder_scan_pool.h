// The two threads that measure the subfolders of every folder-size scan, so
// that no more than two subfolder walks run at once in the process. Built on
// the first scan and kept for the life of the process (never torn down).
#pragma once

#include <functional>

#include "platform/result.h"

namespace olvane::disk_analyzer {

inline constexpr unsigned kFolderScanThreads = 2;

class FolderScanPool {
 public:
  // The process's pool, built on the first call; fails with the builder's
  // error text when its threads cannot be started (a later call tries again).
  [[nodiscard]] static Result<FolderScanPool*> shared();

  // Runs `work` on one of the pool's threads, in the order submitted.
  void submit(std::function<void()> work);

  struct State;

 private:
  explicit FolderScanPool(State& state) : state_(state) {}
  State& state_;
};

}  // namespace olvane::disk_analyzer
