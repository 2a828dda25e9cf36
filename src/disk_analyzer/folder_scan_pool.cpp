/*
 * Runs submitted work on `kFolderScanThreads` detached threads that share one FIFO queue in
 * `State`. `shared` builds the pool under its own lock, and `submit` pushes work and wakes one
 * waiting thread.
 */
#include "disk_analyzer/folder_scan_pool.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace olvane::disk_analyzer {

struct FolderScanPool::State {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;

  void run(unsigned index) {
    const std::string name = "olvane-fscan-" + std::to_string(index);
    pthread_setname_np(pthread_self(), name.c_str());
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return !queue.empty(); });
        work = std::move(queue.front());
        queue.pop_front();
      }
      // The work runs outside the lock, so the other thread can take the next item meanwhile.
      work();
    }
  }
};

Result<FolderScanPool*> FolderScanPool::shared() {
  static std::mutex build_mutex;
  // Lives for the process: its threads wait on it until the end, detached.
  static FolderScanPool* pool = nullptr;
  static unsigned started = 0;
  static State* state = nullptr;
  std::lock_guard lock(build_mutex);
  if (pool) return pool;
  if (!state) state = new State;
  try {
    // `started` persists across calls, so after a failed start a later call launches only the
    // missing threads; `pool` is set only once all of them are running.
    for (; started < kFolderScanThreads; ++started)
      std::thread([index = started] { state->run(index); }).detach();
  } catch (const std::system_error& error) {
    return fail(std::string("error creando pool de escaneo de carpetas") + ": " + error.what());
  }
  pool = new FolderScanPool(*state);
  return pool;
}

void FolderScanPool::submit(std::function<void()> work) {
  {
    std::lock_guard lock(state_.mutex);
    state_.queue.push_back(std::move(work));
  }
  // Notifies after the lock is released, so the woken thread does not block on the mutex again at
  // once.
  state_.ready.notify_one();
}

}  // namespace olvane::disk_analyzer
