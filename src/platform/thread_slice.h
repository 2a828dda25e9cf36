// How long the scheduler lets a thread run before a waiting one may take its
// processor: the Linux stand-in for the thread priority boosts that let a
// request thread run the moment it wakes. Since Linux 6.12 a thread may ask
// for its own slice (0.1 to 100 ms; about 3 ms by default), and a waking
// thread whose slice is shorter than the running one's preempts it at once
// instead of waiting for that slice to end. Threads started later inherit the
// slice. Calls do not block; they affect only the calling thread.
#pragma once

#include <chrono>

namespace olvane::platform {

// Request threads: short enough to preempt on waking any thread on the
// default slice.
inline constexpr std::chrono::nanoseconds kRequestSlice = std::chrono::microseconds(500);
// Background work: long, so that every other thread preempts it on waking.
inline constexpr std::chrono::nanoseconds kBackgroundSlice = std::chrono::milliseconds(20);

// Asks for `slice` for the calling thread, keeping its nice value. False
// where the kernel takes no slice for the thread's scheduling class (before
// 6.12); the thread then keeps the default.
bool set_thread_slice(std::chrono::nanoseconds slice);

// The calling thread's slice, or zero where the kernel does not tell it.
[[nodiscard]] std::chrono::nanoseconds thread_slice();

}  // namespace olvane::platform
