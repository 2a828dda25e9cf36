#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <thread>

#include "platform/background_thread.h"
#include "platform/thread_slice.h"

namespace olvane::platform {

int thread_nice() {
  // -1 is also a valid answer: only errno tells a failure apart.
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  return errno == 0 ? nice : 0;
}

void run_in_background_thread(const std::function<void()>& work) {
  std::exception_ptr failure;
  std::thread thread([&] {
    // On Linux the nice value belongs to the thread (PRIO_PROCESS with a
    // thread id), and threads it creates start with it.
    const int lowered = std::min(thread_nice() + kBackgroundNice, 19);
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), lowered);
    (void)set_thread_slice(kBackgroundSlice);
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
