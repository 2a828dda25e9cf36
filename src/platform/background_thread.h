// Work that must not take the processor from the threads that answer
// requests: the Linux stand-in for a thread in background mode
// (THREAD_MODE_BACKGROUND_BEGIN). The work runs on a thread of its own whose
// nice value is raised by `kBackgroundNice` and whose slice is the long
// `kBackgroundSlice` (thread_slice.h), so that a waking request thread takes
// the processor from it at once; threads the work starts inherit both. A
// raised nice value cannot be lowered again without privileges, so no thread
// that outlives the work (the caller, a pool's worker) is ever touched.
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

}  // namespace olvane::platform
