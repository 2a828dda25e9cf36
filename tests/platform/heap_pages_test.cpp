#include "platform/heap_pages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "platform/captured_process.h"

namespace olvane::platform {
namespace {

// The sanitizer's allocator maps its own heap and takes no glibc setting.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGlibcHeap = false;
#else
constexpr bool kGlibcHeap = true;
#endif

bool huge_pages_on_request() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return text.find("[madvise]") != std::string::npos;
}

// The probe started under `env -i` with exactly the given environment.
std::string run_probe(const std::vector<std::string>& environment) {
  std::vector<std::string> args = {"-i"};
  args.insert(args.end(), environment.begin(), environment.end());
  args.insert(args.end(), {OLVANE_HEAP_PAGES_PROBE, "un argumento", "--x"});
  const auto run = run_captured("/usr/bin/env", args, std::chrono::seconds(10));
  if (!run) return "failed to start: " + run.error().message();
  return run->out;
}

// What the probe prints of one setting: in its own environment, then in the
// environment of a program it starts.
std::string setting(const std::string& name, const std::string& own, const std::string& started) {
  return "own " + name + "=" + own + "\nstarted " + name + "=" + started + "\n";
}

TEST(HeapPages, KeepsItsSettingsAndStartsProgramsWithTheUsersEnvironment) {
  const bool restarts = huge_pages_on_request();
  struct Case {
    std::vector<std::string> environment;
    std::string tunables_after;  // in its own environment after a new start
    std::string tunables_user;
    std::string malloc_after;
    std::string malloc_user;
  };
  const std::vector<Case> cases = {
      {{}, "glibc.malloc.hugetlb=1", "(unset)", "1", "(unset)"},
      {{"GLIBC_TUNABLES="}, "glibc.malloc.hugetlb=1", "", "1", "(unset)"},
      {{"GLIBC_TUNABLES=glibc.malloc.arena_max=2"},
       "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1",
       "glibc.malloc.arena_max=2",
       "1",
       "(unset)"},
      {{"Malloc=0"}, "glibc.malloc.hugetlb=1", "(unset)", "0", "0"},
      // The user's own choice of huge pages: no new start, nothing added.
      {{"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"},
       "glibc.malloc.hugetlb=0",
       "glibc.malloc.hugetlb=0",
       "(unset)",
       "(unset)"},
  };
  for (const Case& c : cases) {
    const bool chosen_by_user = c.tunables_user.find("hugetlb") != std::string::npos;
    const bool huge = restarts && !chosen_by_user && kGlibcHeap;
    const std::string tunables = restarts ? c.tunables_after : c.tunables_user;
    const std::string malloc = restarts ? c.malloc_after : c.malloc_user;
    EXPECT_EQ(run_probe(c.environment),
              std::string("huge=") + (huge ? "1" : "0") + "\n" +
                  setting("GLIBC_TUNABLES", tunables, c.tunables_user) +
                  setting("Malloc", malloc, c.malloc_user) +
                  setting("OLVANE_CARRIED_GLIBC_TUNABLES", "(unset)", "(unset)") +
                  "arg=un argumento\narg=--x\n")
        << c.tunables_user << " / " << c.malloc_user;
  }
}

}  // namespace
}  // namespace olvane::platform
