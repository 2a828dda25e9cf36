// The process's own resident memory around a load of concurrent listings of a
// large folder: it must not grow with the number of listings at once, nor stay
// high once they are answered.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/test_app.h"
#include "fs/temp_tree.h"

namespace olvane::app {
namespace {

using olvane::testing::TempTree;
using olvane::testing::TestApp;

constexpr std::size_t kMiB = 1024 * 1024;

std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string field;
  std::size_t kib = 0;
  while (status >> field)
    if (field == "VmRSS:" && status >> kib) break;
  return kib * 1024;
}

TEST(ListingMemory, ConcurrentLargeListingsAreBoundedAndGiveTheirMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine";
#endif
  constexpr int kEntries = 50'000;
  constexpr int kClients = 32;
  TempTree tree;
  tree.folder("grande");
  for (int i = 0; i < kEntries; ++i)
    std::ofstream(tree.root() / "grande" / ("documento_de_prueba_" + std::to_string(i) + ".txt"));
  TestApp app(std::nullopt, platform::PathMap::from_drives_text("T:=" + tree.root().string()));
  const std::string args =
      R"({"path":"T:\\grande","showHidden":false,"sortBy":"name","sortDir":"asc"})";
  // The threads, the arenas they set up and the code that runs are there first.
  ASSERT_TRUE(app.call("get_system_info", "{}")->ok);
  const std::size_t before = resident_bytes();

  std::atomic<bool> loaded{false};
  std::atomic<std::size_t> peak{before};
  std::thread sampler([&] {
    while (!loaded.load()) {
      peak = std::max(peak.load(), resident_bytes());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::vector<std::future<bridge::Reply>> replies;
  for (int i = 0; i < kClients; ++i) replies.push_back(app.start("list_directory", args));
  std::size_t answered = 0;
  for (auto& reply : replies) {
    const bridge::Reply listing = reply.get();
    ASSERT_TRUE(listing.ok) << listing.body;
    answered += listing.body.size() > kEntries * 100 ? 1 : 0;
  }
  loaded = true;
  sampler.join();
  EXPECT_EQ(answered, static_cast<std::size_t>(kClients));
  const std::size_t after = resident_bytes();

  // One listing of this folder is about 12 MB of reply and 10 MB of entries.
  EXPECT_LT(peak - before, 600 * kMiB) << "peak grew with the listings at once";
  EXPECT_LT(after - std::min(after, before), 100 * kMiB) << "memory stayed after the load";
}

}  // namespace
}  // namespace olvane::app
