// How many descriptors this process may hold open at once: the soft limit on
// open files (RLIMIT_NOFILE), which accepts, opens and pipes all count
// against. Windows has no such per-process ceiling on sockets; the servers use
// it to keep their connections below it. A system call: fine on any thread.
#pragma once

#include <cstddef>

namespace olvane::platform {

// The soft limit; a large number when it is unlimited or cannot be read.
[[nodiscard]] std::size_t descriptor_limit();

}  // namespace olvane::platform
