#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/thread_slice.h"

namespace olvane::platform {
namespace {

// The kernel's sched_attr (linux/sched/types.h), which glibc 2.36 does not
// declare; `runtime` is the slice for the normal class.
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t policy;
  std::uint64_t flags;
  std::int32_t nice;
  std::uint32_t priority;
  std::uint64_t runtime;
  std::uint64_t deadline;
  std::uint64_t period;
};

bool read_attr(SchedAttr& attr) {
  return ::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0;
}

}  // namespace

bool set_thread_slice(std::chrono::nanoseconds slice) {
  SchedAttr attr{};
  if (!read_attr(attr) || attr.policy != SCHED_OTHER) return false;
  // sched_getattr reports a slice only on kernels that take one.
  if (attr.runtime == 0) return false;
  attr.size = sizeof attr;
  attr.flags = 0;
  attr.runtime = static_cast<std::uint64_t>(slice.count());
  return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

std::chrono::nanoseconds thread_slice() {
  SchedAttr attr{};
  if (!read_attr(attr)) return std::chrono::nanoseconds(0);
  return std::chrono::nanoseconds(attr.runtime);
}

}  // namespace olvane::platform
