/*
 * Tests the throttle that turns bursts of file-system change events into callbacks. A first event
 * emits at once on the caller's thread. Events within the interval fold into one trailing
 * emission, and a refused schedule falls back to emitting at once. Emissions records callback
 * times under a mutex and lets a test block until a count is reached.
 */
#include "fs/directory_watcher.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace olvane::fs {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records when the emitter called back and lets the test wait for it.
class Emissions {
 public:
  // The callback captures this, so Emissions must outlive the emitter; each test declares it first
  // so it is destroyed last.
  ThrottledEmitter::Callback callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      times_.push_back(Clock::now());
      emitted_.notify_all();
    };
  }
  bool wait_for_at_least(std::size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(mutex_);
    return emitted_.wait_for(lock, deadline, [&] { return times_.size() >= count; });
  }
  std::vector<Clock::time_point> times() {
    std::lock_guard lock(mutex_);
    return times_;
  }
  std::size_t count() { return times().size(); }

 private:
  std::mutex mutex_;
  std::condition_variable emitted_;
  std::vector<Clock::time_point> times_;
};

// Of 50 events, one emission happens at once and one trailing emission comes at least
// kThrottleInterval later. No third arrives within a further 600 ms.
TEST(ThrottledEmitter, ABurstGivesOneLeadingAndOneTrailingEmission) {
  Emissions emissions;
  ThrottledEmitter emitter(emissions.callback());
  const auto start = Clock::now();
  for (int index = 0; index < 50; ++index) emitter.handle_event();
  ASSERT_EQ(emissions.count(), 1u);  // the leading one, on this thread
  ASSERT_TRUE(emissions.wait_for_at_least(2, 5s));
  EXPECT_FALSE(emissions.wait_for_at_least(3, 600ms));
  const auto times = emissions.times();
  EXPECT_LT(times[0] - start, kThrottleInterval);
  EXPECT_GE(times[1] - times[0], kThrottleInterval);
}

TEST(ThrottledEmitter, AChangeAfterAQuietPeriodIsEmittedAtOnce) {
  Emissions emissions;
  ThrottledEmitter emitter(emissions.callback(), 20ms);
  emitter.handle_event();
  std::this_thread::sleep_for(40ms);  // the quiet period itself
  emitter.handle_event();
  EXPECT_EQ(emissions.count(), 2u);
}

TEST(ThrottledEmitter, ChangesWhileATrailingEmissionIsPendingAreFoldedIntoIt) {
  Emissions emissions;
  std::vector<std::function<void()>> scheduled;
  // The injected scheduler gets the delay and task and reports whether it scheduled. Keeping the
  // tasks lets the test run the trailing emission by hand.
  ThrottledEmitter emitter(emissions.callback(), 1h, [&](auto delay, auto task) {
    EXPECT_GT(delay, 59min);
    scheduled.push_back(std::move(task));
    return true;
  });
  emitter.handle_event();
  emitter.handle_event();
  emitter.handle_event();
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_EQ(emissions.count(), 1u);
  scheduled[0]();
  EXPECT_EQ(emissions.count(), 2u);
  // Running the trailing task starts a new interval, so this event is scheduled rather than
  // emitted.
  emitter.handle_event();  // within the interval of the trailing emission
  EXPECT_EQ(scheduled.size(), 2u);
  EXPECT_EQ(emissions.count(), 2u);
}

TEST(ThrottledEmitter, EmitsAtOnceWhenATrailingEmissionCannotBeScheduled) {
  Emissions emissions;
  int refused = 0;
  ThrottledEmitter emitter(emissions.callback(), 1h, [&](auto, auto) {
    ++refused;
    return false;
  });
  for (std::size_t change = 1; change <= 4; ++change) {
    SCOPED_TRACE(change);
    emitter.handle_event();
    EXPECT_EQ(emissions.count(), change);
  }
  // The first event emits without scheduling. Each of the next three tries to schedule, is
  // refused, and emits at once.
  EXPECT_EQ(refused, 3);
}

TEST(FsChangedEvent, WritesPaneIdThenPath) {
  json::Writer writer;
  write_fs_changed_event(writer, {"left", "D:\\Fotos \\"});
  // Keys come out as pane_id then path, with backslashes JSON-escaped.
  EXPECT_EQ(writer.take(), R"({"pane_id":"left","path":"D:\\Fotos \\"})");
}

}  // namespace
}  // namespace olvane::fs
