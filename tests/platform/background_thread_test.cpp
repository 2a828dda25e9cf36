#include "platform/background_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace olvane::platform {
namespace {

// The work and the threads it starts run lowered; the caller, which may be a
// pool's worker and could never be raised again, keeps its priority.
TEST(BackgroundThread, LowersTheWorkAndWhatItStartsButNotTheCaller) {
  const int before = thread_nice();
  std::thread::id worker;
  int work_nice = 0;
  int started_nice = 0;
  run_in_background_thread([&] {
    worker = std::this_thread::get_id();
    work_nice = thread_nice();
    std::thread([&] { started_nice = thread_nice(); }).join();
  });
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(work_nice, std::min(before + kBackgroundNice, 19));
  EXPECT_EQ(started_nice, work_nice);
  EXPECT_EQ(thread_nice(), before);
}

TEST(BackgroundThread, RethrowsWhatTheWorkThrows) {
  EXPECT_THROW(run_in_background_thread([] { throw std::runtime_error("walk failed"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace olvane::platform
