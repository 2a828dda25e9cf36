// Starts the way the window and the loopback bridge do, then prints what the
// test checks: whether a large heap block may get huge pages, the environment
// it hands to programs it starts, and its arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/heap_pages.h"

namespace {

// The "THPeligible" line of the mapping that holds `address`: 1 when the
// kernel may back it with huge pages.
std::string huge_page_eligible(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long from = 0;
    unsigned long to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return line.substr(line.find_last_of(' ') + 1);
    }
  }
  return "?";
}

const char* now(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

}  // namespace

int main(int argc, char** argv) {
  olvane::platform::start_with_huge_page_heap(argv);
  const std::size_t block_bytes = 8 << 20;
  void* block = std::malloc(block_bytes);
  std::printf("huge=%s\n", huge_page_eligible(block).c_str());
  std::free(block);
  std::printf("now=%s\n", now("GLIBC_TUNABLES"));
  std::printf("carried=%s\n", now("OLVANE_CARRIED_GLIBC_TUNABLES"));
  for (int i = 1; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
  return 0;
}
