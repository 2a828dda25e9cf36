/*
 * Counts the processors set in this process's affinity mask, falling back to the machine's
 * processor count.
 */
#include <sched.h>

#include <algorithm>
#include <thread>

#include "platform/usable_cores.h"

namespace olvane::platform {

unsigned usable_cores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // hardware_concurrency may return 0, so max keeps the result at least 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace olvane::platform
