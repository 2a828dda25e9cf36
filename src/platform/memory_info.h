// How much memory the system can still give without swapping: the Linux
// stand-in for GlobalMemoryStatusEx's ullAvailPhys, read from the kernel's
// MemAvailable estimate. Reads a small /proc file: fine on any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace olvane::platform {

// Bytes available now; none when the kernel does not say.
[[nodiscard]] std::optional<std::uint64_t> available_memory_bytes();

}  // namespace olvane::platform
