// Hands freed heap memory back to the system after large index work: the
// Linux stand-in for trimming the process working set. Blocks briefly while
// the allocator walks its arenas; any thread.
#pragma once

namespace olvane::platform {

void trim_process_memory();

}  // namespace olvane::platform
