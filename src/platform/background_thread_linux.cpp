#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <thread>

#include "platform/background_thread.h"

namespace olvane::platform {

int thread_nice() {
  // -1 is also a valid answer: only errno tells a failure apart.
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  return errno == 0 ? nice : 0;
}

bool thread_runs_idle() {
  int policy = 0;
  sched_param param{};
  return ::pthread_getschedparam(::pthread_self(), &policy, &param) == 0 && policy == SCHED_IDLE;
}

void run_in_background_thread(const std::function<void()>& work) {
  std::exception_ptr failure;
  std::thread thread([&] {
    // On Linux the nice value belongs to the thread (PRIO_PROCESS with a
    // thread id), and threads it creates start with it.
    const int lowered = std::min(thread_nice() + kBackgroundNice, 19);
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), lowered);
    // The idle class yields the processor to any ordinary thread as soon as
    // it wakes; the nice value above still holds where the class is refused.
    const sched_param idle{};
    (void)::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &idle);
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace olvane::platform
