/*
 * Creates one pthread with the requested stack size, passes it the caller's function by address,
 * and joins it before returning.
 */
#include <pthread.h>

#include "platform/stack_thread.h"

namespace olvane::platform {
namespace {

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

OsResult<void> run_on_stack_thread(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return os_error(error);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  // A stack size pthread rejects leaves error set, so no thread is created and that error is
  // returned.
  if (error == 0)
    error =
        pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work));
  pthread_attr_destroy(&attributes);
  if (error != 0) return os_error(error);
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace olvane::platform
