// Starts the way the window does, then prints what the test checks: whether a
// large heap block may get huge pages, the settings in its own environment,
// the ones a program it starts gets, and its arguments.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/captured_process.h"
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

constexpr std::array<const char*, 3> kShown = {"GLIBC_TUNABLES", "Malloc",
                                               "OLVANE_CARRIED_GLIBC_TUNABLES"};

std::string own(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

// The shown settings in the environment `env` prints.
std::string started(const std::string& printed, const char* name) {
  const std::string line = std::string("\n") + name + "=";
  const std::string text = "\n" + printed;
  const std::size_t at = text.find(line);
  if (at == std::string::npos) return "(unset)";
  const std::size_t from = at + line.size();
  return text.substr(from, text.find('\n', from) - from);
}

}  // namespace

int main(int argc, char** argv) {
  static constexpr std::array<olvane::platform::EnvironmentSetting, 1> kAlso = {{{"Malloc", "1"}}};
  olvane::platform::start_with_huge_page_heap(argv, kAlso);
  const std::size_t block_bytes = 8 << 20;
  void* block = std::malloc(block_bytes);
  std::printf("huge=%s\n", huge_page_eligible(block).c_str());
  std::free(block);
  const auto child = olvane::platform::run_captured("/usr/bin/env", {}, std::chrono::seconds(10));
  for (const char* name : kShown) {
    std::printf("own %s=%s\n", name, own(name).c_str());
    std::printf("started %s=%s\n", name, child ? started(child->out, name).c_str() : "?");
  }
  for (int i = 1; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
  return 0;
}
