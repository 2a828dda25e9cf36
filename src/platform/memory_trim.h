// How the process hands heap memory back to the system.
//
// keep_large_buffers_in_heap: a listing of 100,000 entries is a reply of about
// 25 MB, written again at each visit. By default the allocator maps every such
// buffer afresh and unmaps it when freed, so each visit pays one page fault per
// 4 KiB; kept in the heap the pages are reused. Freed memory then stays with
// the process until trim_process_memory. Call once at start-up; any thread.
//
// trim_process_memory: hands freed heap memory back after large index work,
// the Linux stand-in for trimming the process working set. Blocks briefly while
// the allocator walks its arenas; any thread.
#pragma once

namespace olvane::platform {

void keep_large_buffers_in_heap();
void trim_process_memory();

}  // namespace olvane::platform
