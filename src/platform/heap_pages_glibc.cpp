#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/heap_pages.h"

namespace olvane::platform {
namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr std::string_view kHugePages = "glibc.malloc.hugetlb=1";
// Set across the new start: "=" and what GLIBC_TUNABLES held before, or
// empty when it was unset.
constexpr const char* kCarried = "OLVANE_CARRIED_GLIBC_TUNABLES";

bool huge_pages_only_on_request() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return text.find("[madvise]") != std::string::npos;
}

void restore_user_environment(const char* carried) {
  const std::string before = carried;
  ::unsetenv(kCarried);
  if (before.empty()) {
    ::unsetenv(kTunables);
  } else {
    ::setenv(kTunables, before.c_str() + 1, 1);
  }
}

}  // namespace

void start_with_huge_page_heap(char** argv) {
  if (const char* carried = std::getenv(kCarried)) {
    restore_user_environment(carried);
    return;
  }
  const char* current = std::getenv(kTunables);
  const std::string before = current ? current : "";
  if (before.find("glibc.malloc.hugetlb") != std::string::npos) return;
  if (!huge_pages_only_on_request()) return;

  const std::string chosen =
      before.empty() ? std::string(kHugePages) : before + ":" + std::string(kHugePages);
  ::setenv(kCarried, current ? ("=" + before).c_str() : "", 1);
  ::setenv(kTunables, chosen.c_str(), 1);
  ::execv("/proc/self/exe", argv);
  // Not started again: carry on with the ordinary heap.
  restore_user_environment(std::getenv(kCarried));
}

}  // namespace olvane::platform
