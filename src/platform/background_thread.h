// Work that must not take the processor from the threads that answer
// requests: the Linux stand-in for a thread in background mode
// (THREAD_MODE_BACKGROUND_BEGIN). The work runs on a thread of its own in the
// idle scheduling class (it runs only when no ordinary thread wants the
// processor), its nice value also raised by `kBackgroundNice`; threads the
// work starts inherit both. Neither can be undone without privileges, so no
// thread that outlives the work (the caller, a pool's worker) is ever touched.
#pragma once

#include <functional>

namespace olvane::platform {

inline constexpr int kBackgroundNice = 10;

// Runs `work` on a new background thread and waits for it; an exception it
// throws is rethrown here. Should the priority not be lowered, the work runs
// all the same.
void run_in_background_thread(const std::function<void()>& work);

// The calling thread's nice value.
[[nodiscard]] int thread_nice();

// Whether the calling thread is in the idle scheduling class.
[[nodiscard]] bool thread_runs_idle();

}  // namespace olvane::platform
