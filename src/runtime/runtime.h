// The task runtime: one io_context run by a few worker threads for coroutines
// (commands, servers, loops), and a separate blocking pool for file-system and
// CPU work that must never run on a worker. `run_blocking` moves a function to
// the blocking pool of the runtime the calling coroutine runs on, and resumes
// the coroutine on its own executor with the result; an exception thrown by the
// function is rethrown in the coroutine.
//
// The blocking pool is split into lanes, each with threads of its own, so that
// a pile of long jobs (twenty hashes of a large file, an extraction, an index
// walk) never delays the short work a command answers from: a listing of a
// small folder waits for nothing but its own lane.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <vector>

namespace olvane::runtime {

template <class T>
using Task = boost::asio::awaitable<T>;

enum class Lane {
  // Short work a command waits for: listings, lookups, previews, queries.
  kInteractive,
  // Long work that runs on its own: queued operations, index builds, scans of
  // whole trees. Each kind admits one or a few runs at a time by its own rule.
  kLongJob,
  // Whole-file hashes, any number requested: they queue here.
  kHashing,
  // Thumbnail decodes, already admitted a few at a time by their permits.
  kRendering,
};

inline constexpr std::size_t kLongJobThreads = 4;
inline constexpr std::size_t kHashingThreads = 2;
inline constexpr std::size_t kRenderingThreads = 4;

// The blocking pool, attached to the io_context as a service so that any
// coroutine can reach it from its own executor.
class BlockingPool : public boost::asio::execution_context::service {
 public:
  using key_type = BlockingPool;
  static inline boost::asio::execution_context::id id;

  // `interactive_threads` for the interactive lane; the others have fixed sizes.
  BlockingPool(boost::asio::execution_context& owner, std::size_t interactive_threads);
  explicit BlockingPool(boost::asio::execution_context& owner);

  boost::asio::thread_pool::executor_type executor(Lane lane = Lane::kInteractive) {
    return lane_pool(lane).get_executor();
  }
  // Runs `job` on a thread started for it alone.
  template <class Job>
  void start_thread(Job job);
  // Waits until every lane has run all of its work, and every thread started
  // has ended.
  void join();

 private:
  void shutdown() override;
  boost::asio::thread_pool& lane_pool(Lane lane);
  void thread_ended();
  // The threads started, first: they may still hand work to a lane.
  void wait_for_threads();

  std::mutex threads_mutex_;
  std::condition_variable threads_ended_;
  std::size_t threads_running_ = 0;

  boost::asio::thread_pool interactive_;
  boost::asio::thread_pool long_jobs_;
  boost::asio::thread_pool hashing_;
  boost::asio::thread_pool rendering_;
};

class Runtime {
 public:
  // Zero means "pick from the number of cores".
  explicit Runtime(unsigned workers = 0, unsigned blocking_threads = 0);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& io() { return io_; }
  boost::asio::any_io_executor executor() { return io_.get_executor(); }
  BlockingPool& blocking() { return boost::asio::use_service<BlockingPool>(io_); }

  // Asked when the process is about to end: long jobs (hashes, walks, builds)
  // check it between steps and give up early.
  std::stop_token stop_token() const { return stop_.get_token(); }
  bool stop_requested() const { return stop_.stop_requested(); }

  // Asks long jobs to stop, then stops the workers and the blocking pool and
  // joins them; idempotent.
  void stop();
  // stop(), waiting at most `grace` for it. False when work still runs after
  // that: a thread of its own goes on stopping the runtime, which must then
  // never be destroyed; the caller ends the process at once (std::_Exit).
  [[nodiscard]] bool stop_within(std::chrono::milliseconds grace);

 private:
  std::stop_source stop_;
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::vector<std::thread> workers_;
};

BlockingPool& blocking_pool_of(const boost::asio::any_io_executor& executor);

template <class Job>
void BlockingPool::start_thread(Job job) {
  {
    std::lock_guard lock(threads_mutex_);
    ++threads_running_;
  }
  try {
    std::thread([this, job = std::move(job)]() mutable {
      {
        Job running = std::move(job);
        running();
      }
      thread_ended();
    }).detach();
  } catch (...) {
    thread_ended();
    throw;
  }
}

namespace detail {

template <class T>
struct PoolSignature {
  using type = void(std::exception_ptr, T);
};
template <>
struct PoolSignature<void> {
  using type = void(std::exception_ptr);
};

// Runs `fn` on the thread that `launch` hands a job to, then hands its
// result, or what it threw, to the handler on the handler's own executor: one
// hand-over each way, where a coroutine spawned there would take several.
template <class T, class F, class Launch, class Token>
auto run_launched(Launch launch, F& fn, Token&& token) {
  using Signature = typename PoolSignature<T>::type;
  auto initiate = [launch](auto handler, F* work) mutable {
    auto handler_work = boost::asio::make_work_guard(handler);
    launch([handler = std::move(handler), handler_work = std::move(handler_work), work]() mutable {
      std::exception_ptr failure;
      if constexpr (std::is_void_v<T>) {
        try {
          (*work)();
        } catch (...) {
          failure = std::current_exception();
        }
        boost::asio::dispatch(
            handler_work.get_executor(),
            [handler = std::move(handler), failure]() mutable { std::move(handler)(failure); });
      } else {
        std::optional<T> result;
        try {
          result.emplace((*work)());
        } catch (...) {
          failure = std::current_exception();
        }
        boost::asio::dispatch(handler_work.get_executor(), [handler = std::move(handler), failure,
                                                            result = std::move(result)]() mutable {
          if (result)
            std::move(handler)(failure, std::move(*result));
          else
            std::move(handler)(failure, T{});
        });
      }
    });
  };
  return boost::asio::async_initiate<Token, Signature>(std::move(initiate), token, &fn);
}

}  // namespace detail

// Callers pass a lambda that captures by reference (`[&]`, the handler's
// locals outlive the await) or a named function object: g++ 12 destroys a
// temporary lambda holding captured values twice when it appears inside a
// co_await expression.
template <class F>
auto run_blocking(F fn, Lane lane = Lane::kInteractive) -> Task<std::invoke_result_t<F&>> {
  using T = std::invoke_result_t<F&>;
  auto executor = co_await boost::asio::this_coro::executor;
  const auto pool = blocking_pool_of(executor).executor(lane);
  const auto post = [pool](auto job) { boost::asio::post(pool, std::move(job)); };
  co_return co_await detail::run_launched<T>(post, fn, boost::asio::use_awaitable);
}

// The same on a thread started for `fn` alone, for work that waits long on
// something outside the process, a peer's socket above all: it holds no
// thread of a lane meanwhile, however many such waits there are. The
// runtime's stop waits for the thread, so `fn` must end soon once the
// runtime's stop_token() is asked.
template <class F>
auto run_on_own_thread(F fn) -> Task<std::invoke_result_t<F&>> {
  using T = std::invoke_result_t<F&>;
  auto executor = co_await boost::asio::this_coro::executor;
  BlockingPool& pool = blocking_pool_of(executor);
  const auto start = [&pool](auto job) { pool.start_thread(std::move(job)); };
  co_return co_await detail::run_launched<T>(start, fn, boost::asio::use_awaitable);
}

// Starts a detached task on the runtime. A failure that escapes the task is
// logged to stderr and absorbed: background work never stops the process.
void spawn_detached(const boost::asio::any_io_executor& executor, Task<void> task);

}  // namespace olvane::runtime
