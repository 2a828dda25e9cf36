// How many processors this process may run on: the Linux stand-in for the
// bits of GetProcessAffinityMask, read from the scheduler's affinity mask, so
// a process confined to two cores (taskset, a cgroup's cpuset) counts two,
// not every processor the machine has.
#pragma once

namespace olvane::platform {

// At least 1; every online processor when the mask cannot be read.
[[nodiscard]] unsigned usable_cores();

}  // namespace olvane::platform
