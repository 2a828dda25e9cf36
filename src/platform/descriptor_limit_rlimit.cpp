/*
 * Reads the soft RLIMIT_NOFILE on each call; an unlimited, unreadable or over-int limit all become
 * INT_MAX.
 */
#include <sys/resource.h>

#include <limits>

#include "platform/descriptor_limit.h"

namespace olvane::platform {

std::size_t descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace olvane::platform
