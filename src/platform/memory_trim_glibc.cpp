#include <malloc.h>

#include "platform/memory_trim.h"

namespace olvane::platform {
namespace {

constexpr int kLargestHeapBlock = 64 << 20;
constexpr int kFreeTopKept = 128 << 20;

}  // namespace

void keep_large_buffers_in_heap() {
  ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  ::mallopt(M_TRIM_THRESHOLD, kFreeTopKept);
}

void trim_process_memory() { ::malloc_trim(0); }

}  // namespace olvane::platform
