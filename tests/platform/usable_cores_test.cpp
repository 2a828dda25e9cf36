#include "platform/usable_cores.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

namespace olvane::platform {
namespace {

// A thread confined to one processor counts one, whatever the machine has.
TEST(UsableCores, FollowsTheAffinityMask) {
  unsigned counted = 0;
  int confined = -1;
  std::thread([&] {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(::sched_getaffinity(0, sizeof mask, &mask), 0);
    int first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    CPU_ZERO(&mask);
    CPU_SET(first, &mask);
    confined = ::pthread_setaffinity_np(::pthread_self(), sizeof mask, &mask);
    counted = usable_cores();
  }).join();
  ASSERT_EQ(confined, 0);
  EXPECT_EQ(counted, 1u);
  EXPECT_GE(usable_cores(), 1u);
}

}  // namespace
}  // namespace olvane::platform
