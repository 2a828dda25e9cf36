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

TEST(HeapPages, StartsOnceMoreWithHugePagesAndHandsOnTheUsersEnvironment) {
  const bool restarts = huge_pages_on_request();
  const std::string args = "arg=un argumento\narg=--x\n";
  struct Case {
    std::vector<std::string> environment;
    std::string now;  // what programs started from it get
  };
  const std::vector<Case> cases = {
      {{}, "(unset)"},
      {{"GLIBC_TUNABLES="}, ""},
      {{"GLIBC_TUNABLES=glibc.malloc.arena_max=2"}, "glibc.malloc.arena_max=2"},
  };
  const std::string huge = restarts && kGlibcHeap ? "1" : "0";
  for (const Case& c : cases) {
    EXPECT_EQ(run_probe(c.environment),
              "huge=" + huge + "\nnow=" + c.now + "\ncarried=(unset)\n" + args)
        << c.now;
  }
}

TEST(HeapPages, LeavesAChoiceOfTheUserAlone) {
  EXPECT_EQ(run_probe({"GLIBC_TUNABLES=glibc.malloc.hugetlb=0"}),
            "huge=0\nnow=glibc.malloc.hugetlb=0\ncarried=(unset)\n"
            "arg=un argumento\narg=--x\n");
}

}  // namespace
}  // namespace olvane::platform
