#include "platform/background_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/thread_slice.h"

namespace olvane::platform {
namespace {

// The work and the threads it starts run lowered, with the long slice where
// the kernel tells slices; the caller, which may be a pool's worker and could
// never be raised again, keeps its priority and its slice.
TEST(BackgroundThread, LowersTheWorkAndWhatItStartsButNotTheCaller) {
  const int before = thread_nice();
  const auto slice_before = thread_slice();
  std::thread::id worker;
  int work_nice = 0;
  int started_nice = 0;
  std::chrono::nanoseconds work_slice{};
  std::chrono::nanoseconds started_slice{};
  run_in_background_thread([&] {
    worker = std::this_thread::get_id();
    work_nice = thread_nice();
    work_slice = thread_slice();
    std::thread([&] {
      started_nice = thread_nice();
      started_slice = thread_slice();
    }).join();
  });
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(work_nice, std::min(before + kBackgroundNice, 19));
  EXPECT_EQ(started_nice, work_nice);
  EXPECT_EQ(thread_nice(), before);
  EXPECT_EQ(thread_slice(), slice_before);
  if (slice_before.count() != 0) {
    EXPECT_EQ(work_slice, kBackgroundSlice);
    EXPECT_EQ(started_slice, kBackgroundSlice);
  }
}

TEST(BackgroundThread, RethrowsWhatTheWorkThrows) {
  EXPECT_THROW(run_in_background_thread([] { throw std::runtime_error("walk failed"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace olvane::platform
