// A value with its own lock, shared by handle: managed states are bundles of
// these parts, and states that share a part hold the same pointer.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace olvane::runtime {

template <class T>
struct Locked {
  template <class... Args>
  explicit Locked(Args&&... args) : value(std::forward<Args>(args)...) {}
  std::mutex mutex;
  T value;
};

template <class T>
struct RwLocked {
  template <class... Args>
  explicit RwLocked(Args&&... args) : value(std::forward<Args>(args)...) {}
  std::shared_mutex mutex;
  T value;
};

template <class T>
using SharedLocked = std::shared_ptr<Locked<T>>;
template <class T>
using SharedRwLocked = std::shared_ptr<RwLocked<T>>;

}  // namespace olvane::runtime
