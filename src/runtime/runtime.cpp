/*
 * Builds the task runtime. The BlockingPool service, with four lanes of thread pools, is attached
 * to the io_context before any worker runs it, and a work guard keeps io_.run() from returning
 * while the context is idle. Stopping requests the stop source, drops the guard, stops and joins
 * the workers, then joins the blocking pool. The pool first waits for threads started through
 * start_thread, which may still post to a lane. blocking_pool_of reaches the same service from any
 * executor of that context.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <boost/asio/detached.hpp>
#include <exception>
#include <future>
#include <iostream>

#include "platform/thread_slice.h"
#include "platform/usable_cores.h"

namespace olvane::runtime {
namespace {

// The processors the process may run on: a process confined to two cores
// that started a worker per processor of the machine would keep its
// requests waiting behind workers that cannot run.
unsigned cores() { return std::max(2u, platform::usable_cores()); }

}  // namespace

BlockingPool::BlockingPool(boost::asio::execution_context& owner, std::size_t interactive_threads)
    : service(owner),
      interactive_(interactive_threads),
      long_jobs_(kLongJobThreads),
      hashing_(kHashingThreads),
      rendering_(kRenderingThreads) {}

// Twice the usable cores, at least four: 3 cores give 6 threads; 1 core becomes 2 in cores(), so
// 4.
BlockingPool::BlockingPool(boost::asio::execution_context& owner)
    : BlockingPool(owner, std::max(4u, cores() * 2)) {}

boost::asio::thread_pool& BlockingPool::lane_pool(Lane lane) {
  switch (lane) {
    case Lane::kLongJob:
      return long_jobs_;
    case Lane::kHashing:
      return hashing_;
    case Lane::kRendering:
      return rendering_;
    case Lane::kInteractive:
      break;
  }
  // kInteractive, and any value no case matches, use the interactive lane.
  return interactive_;
}

void BlockingPool::join() {
  wait_for_threads();
  // Started threads are waited for first, since they may still post work that each lane's join
  // must then run.
  for (auto* pool : {&interactive_, &long_jobs_, &hashing_, &rendering_}) pool->join();
}

void BlockingPool::wait_for_threads() {
  std::unique_lock lock(threads_mutex_);
  threads_ended_.wait(lock, [this] { return threads_running_ == 0; });
}

void BlockingPool::thread_ended() {
  std::lock_guard lock(threads_mutex_);
  if (--threads_running_ == 0) threads_ended_.notify_all();
}

void BlockingPool::shutdown() {
  wait_for_threads();
  // Lanes are stopped, not drained, once no started thread can post more.
  for (auto* pool : {&interactive_, &long_jobs_, &hashing_, &rendering_}) pool->stop();
  join();
}

Runtime::Runtime(unsigned workers, unsigned blocking_threads) {
  // Made before the workers start, so that blocking() and blocking_pool_of find it.
  boost::asio::make_service<BlockingPool>(
      io_, blocking_threads ? blocking_threads : std::max(4u, cores() * 2));
  work_.emplace(io_.get_executor());
  // Usable cores clamped to 2..8: 12 cores give 8 workers.
  const unsigned count = workers ? workers : std::clamp(cores(), 2u, 8u);
  for (unsigned i = 0; i < count; ++i)
    workers_.emplace_back([this] {
      // The workers answer requests in short bursts: they take a processor
      // from longer-running threads as soon as a request wakes them.
      (void)platform::set_thread_slice(platform::kRequestSlice);
      io_.run();
    });
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  stop_.request_stop();
  work_.reset();
  io_.stop();
  for (auto& worker : workers_)
    if (worker.joinable()) worker.join();
  // A second stop() finds no workers and the guard already reset.
  workers_.clear();
  blocking().join();
}

bool Runtime::stop_within(std::chrono::milliseconds grace) {
  // stop() runs on a thread of its own so the wait can time out; on timeout that thread is
  // detached while still using this runtime.
  std::packaged_task<void()> stopping([this] { stop(); });
  auto stopped = stopping.get_future();
  std::thread stopper(std::move(stopping));
  if (stopped.wait_for(grace) == std::future_status::ready) {
    stopper.join();
    return true;
  }
  stopper.detach();
  return false;
}

BlockingPool& blocking_pool_of(const boost::asio::any_io_executor& executor) {
  return boost::asio::use_service<BlockingPool>(
      boost::asio::query(executor, boost::asio::execution::context));
}

void spawn_detached(const boost::asio::any_io_executor& executor, Task<void> task) {
  boost::asio::co_spawn(executor, std::move(task), [](std::exception_ptr failure) {
    if (!failure) return;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      std::cerr << "olvane: background task failed: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "olvane: background task failed\n";
    }
  });
}

}  // namespace olvane::runtime
