/*
 * Copies the stored session under the shared read lock, which is released on return.
 */
#include "mirtal/mirtal_session.h"

#include <mutex>
#include <shared_mutex>

#include "mirtal/mirtal_manager.h"

namespace olvane::mirtal {

std::optional<MirtalSession> clone_session(const MirtalManager& manager) {
  std::shared_lock lock(manager.session->mutex);
  return manager.session->value;
}

}  // namespace olvane::mirtal
