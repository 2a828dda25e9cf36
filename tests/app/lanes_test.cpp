// Long jobs run on lanes of their own: a small listing answers while a pile of
// whole-file hashes is still queued.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "app/test_app.h"
#include "fs/temp_tree.h"

namespace olvane::app {
namespace {

using olvane::testing::TempTree;
using olvane::testing::TestApp;

// A file of `bytes` that takes no disk space: hashing it reads zeros.
void make_sparse_file(const std::filesystem::path& path, off_t bytes) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, bytes), 0);
  ::close(fd);
}

TEST(Lanes, SmallListingAnswersWhileBulkHashesRun) {
  TempTree tree;
  make_sparse_file(tree.root() / "huge.bin", off_t{4} << 30);
  tree.file("small/a.txt", "a");
  tree.file("small/b.txt", "b");
  TestApp app(std::nullopt, platform::PathMap::from_drives_text("T:=" + tree.root().string()));

  std::vector<std::future<bridge::Reply>> hashes;
  for (int i = 0; i < 20; ++i)
    hashes.push_back(app.start("compute_file_hashes", R"({"path":"T:\\huge.bin"})"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // A correctness bound, far above the few milliseconds a listing takes, far
  // below the seconds one hash of the file takes.
  constexpr auto kBound = std::chrono::milliseconds(1500);
  for (int round = 0; round < 5; ++round) {
    const auto started = std::chrono::steady_clock::now();
    const auto listing =
        app.call("list_directory",
                 R"({"path":"T:\\small","showHidden":false,"sortBy":"name","sortDir":"asc"})");
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(listing && listing->ok);
    EXPECT_LT(waited, kBound) << "round " << round;
  }
  EXPECT_EQ(hashes.back().wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "every hash ended before the listings: the load did not last";
}

}  // namespace
}  // namespace olvane::app
