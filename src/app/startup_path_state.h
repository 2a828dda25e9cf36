// StartupPathState: the place the command line asked to open, held until the
// page takes it once with take_startup_path.
#pragma once

#include <mutex>
#include <optional>

#include "app/startup_args.h"

namespace olvane::app {

class StartupPathState {
 public:
  explicit StartupPathState(std::optional<StartupPath> path) : path_(std::move(path)) {}

  // Moves the value out, leaving nothing for later calls.
  std::optional<StartupPath> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(path_, std::nullopt);
  }

 private:
  std::mutex mutex_;
  std::optional<StartupPath> path_;
};

}  // namespace olvane::app
