/*
 * Tests the coroutine helpers of Runtime and the small utilities built on it. A Task hands work to
 * run_blocking or run_on_own_thread and resumes with the value or exception, and stop waits for
 * own-thread work to finish. AsyncSemaphore and admit_large_reply bound how much runs or is held
 * at once. OwnUiThread keeps posted work in order on one thread. LruCache evicts by recency.
 * run_to_end spawns a Task on a Runtime's executor and blocks the test thread on its future.
 */
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "runtime/async_semaphore.h"
#include "runtime/large_replies.h"
#include "runtime/lru_cache.h"
#include "runtime/ui_thread.h"

namespace olvane::runtime {
namespace {

template <class T>
T run_to_end(Runtime& runtime, Task<T> task) {
  // Blocks the test thread until the task ends; an exception thrown in the task comes back out of
  // get.
  return boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future).get();
}

TEST(Runtime, RunBlockingMovesWorkOffTheWorkersAndResumesWithItsResult) {
  Runtime runtime(2, 2);
  auto task = []() -> Task<std::pair<bool, int>> {
    const auto caller = std::this_thread::get_id();
    const auto worker = co_await run_blocking([] { return std::this_thread::get_id(); });
    const int value = co_await run_blocking([] { return 42; });
    co_return std::pair{caller != worker, value};
  };
  const auto [moved, value] = run_to_end(runtime, task());
  EXPECT_TRUE(moved);
  EXPECT_EQ(value, 42);
}

TEST(Runtime, RunBlockingRethrowsTheFailureInTheTask) {
  Runtime runtime(1, 1);
  auto task = []() -> Task<std::string> {
    try {
      // The exception thrown in the lambda is caught by the try of the task, so run_blocking
      // rethrows it at the co_await.
      co_await run_blocking([]() -> int { throw std::runtime_error("disk on fire"); });
    } catch (const std::exception& e) {
      co_return e.what();
    }
    co_return "no failure";
  };
  EXPECT_EQ(run_to_end(runtime, task()), "disk on fire");
}

TEST(Runtime, RunOnOwnThreadResumesWithItsResultAndTheStopWaitsForIt) {
  Runtime runtime(1, 1);
  auto ids = []() -> Task<std::pair<std::thread::id, std::thread::id>> {
    const auto caller = std::this_thread::get_id();
    co_return std::pair{caller,
                        co_await run_on_own_thread([] { return std::this_thread::get_id(); })};
  };
  const auto [caller, own] = run_to_end(runtime, ids());
  EXPECT_NE(caller, own);

  // A wait on the outside that ends only once the stop is asked, and then
  // still hands its last piece of work to the pool.
  std::atomic<bool> started = false;
  std::atomic<bool> ended = false;
  auto waiting = [&]() -> Task<void> {
    co_await run_on_own_thread([&] {
      started = true;
      while (!runtime.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::promise<bool> last;
      auto done = last.get_future();
      boost::asio::post(runtime.blocking().executor(), [&last] { last.set_value(true); });
      ended = done.get();
    });
  };
  spawn_detached(runtime.executor(), waiting());
  while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The check of ended right after shows that stop returned only once the own-thread work had
  // finished.
  runtime.stop();
  EXPECT_TRUE(ended);
}

TEST(AsyncSemaphore, NeverLetsMoreThanItsPermitsRunAtOnce) {
  Runtime runtime(4, 1);
  AsyncSemaphore permits(runtime.executor(), 2);
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  auto worker = [&]() -> Task<void> {
    auto permit = co_await permits.acquire();
    const int now = ++running;
    // Raises peak to now unless a higher count is already stored; on failure compare_exchange_weak
    // reloads seen and the loop tries again.
    int seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    // Holding the permit across a 5 ms wait makes the twelve workers overlap whenever the
    // semaphore lets them.
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor,
                                    std::chrono::milliseconds(5));
    co_await timer.async_wait(boost::asio::use_awaitable);
    --running;
  };
  std::vector<std::future<void>> done;
  for (int i = 0; i < 12; ++i)
    done.push_back(boost::asio::co_spawn(runtime.executor(), worker(), boost::asio::use_future));
  for (auto& f : done) f.get();
  // Exactly 2 shows the limit was both reached and never passed.
  EXPECT_EQ(peak.load(), 2);
}

TEST(LargeReplies, AdmitsABoundedNumberPerRuntimeUntilTheirHoldsAreDropped) {
  Runtime runtime(2, 1);
  Runtime other(1, 1);
  std::vector<ReplyHold> holds;
  // Takes every slot this runtime allows before the next request.
  for (std::size_t i = 0; i < kLargeRepliesAtOnce; ++i)
    holds.push_back(run_to_end(runtime, admit_large_reply()));

  auto next =
      boost::asio::co_spawn(runtime.executor(), admit_large_reply(), boost::asio::use_future);
  // The next admission stays pending while every hold is alive, but a separate Runtime still
  // admits, so the bound applies per runtime.
  EXPECT_EQ(next.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_NE(run_to_end(other, admit_large_reply()), nullptr);

  // The copy keeps the slot taken after the vector drops its element; the slot frees only when
  // that last copy is reset.
  ReplyHold copy = holds.back();
  holds.pop_back();
  EXPECT_EQ(next.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  copy.reset();
  EXPECT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_NE(next.get(), nullptr);
}

TEST(OwnUiThread, RunsPostedWorkInOrderOnItsOwnThread) {
  OwnUiThread ui;
  std::vector<int> order;
  bool on_ui = true;
  for (int i = 0; i < 100; ++i)
    ui.post([&, i] {
      order.push_back(i);
      on_ui = on_ui && ui.is_current();
    });
  // drain returns once the posted work has run, so order can be read afterwards without a lock.
  ui.drain();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(on_ui);
  EXPECT_FALSE(ui.is_current());
}

TEST(LruCache, EvictsTheLeastRecentlyUsed) {
  LruCache<std::string, int> cache(2);
  cache.put("a", 1);
  cache.put("b", 2);
  EXPECT_EQ(cache.get("a"), 1);  // b is now the oldest
  cache.put("c", 3);
  EXPECT_EQ(cache.get("b"), std::nullopt);
  EXPECT_EQ(cache.get("a"), 1);
  EXPECT_EQ(cache.get("c"), 3);
  // Putting an existing key replaces its value without growing the cache.
  cache.put("a", 10);
  EXPECT_EQ(cache.get("a"), 10);
  EXPECT_EQ(cache.size(), 2u);
}

}  // namespace
}  // namespace olvane::runtime
