/*
 * Scans /proc/meminfo as field, number and unit triples until the MemAvailable line, and returns
 * its KiB value in bytes; none if it never appears.
 */
#include <fstream>
#include <string>

#include "platform/memory_info.h"

namespace olvane::platform {

std::optional<std::uint64_t> available_memory_bytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string field;
  std::uint64_t kib = 0;
  std::string unit;
  while (meminfo >> field >> kib >> unit)
    if (field == "MemAvailable:") return kib * 1024;
  return std::nullopt;
}

}  // namespace olvane::platform
