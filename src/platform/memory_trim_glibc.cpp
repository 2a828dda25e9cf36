#include <malloc.h>

#include "platform/memory_trim.h"

namespace olvane::platform {

void trim_process_memory() { ::malloc_trim(0); }

}  // namespace olvane::platform
