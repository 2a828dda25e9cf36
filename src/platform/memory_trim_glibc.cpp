/*
 * Keeps a process-wide atomic count of marked work in progress; the destructor that drops it from
 * one to zero calls malloc_trim, while start-up fixes glibc's mmap threshold through mallopt.
 */
#include <malloc.h>

#include <atomic>

#include "platform/memory_trim.h"

namespace olvane::platform {
namespace {

std::atomic<int> large_work_in_progress{0};

}  // namespace

void return_large_blocks_at_once() {
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
}

void trim_process_memory() { ::malloc_trim(0); }

TrimAfterLargeWork::~TrimAfterLargeWork() {
  if (large_ && large_work_in_progress.fetch_sub(1) == 1) trim_process_memory();
}

void TrimAfterLargeWork::mark_large() {
  if (large_) return;
  large_ = true;
  large_work_in_progress.fetch_add(1);
}

}  // namespace olvane::platform
