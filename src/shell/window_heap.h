// The heap of the window program and of the web engine's processes it starts.
//
// The C library's heap gets huge pages (platform/heap_pages.h), and the web
// engine is told ("Malloc=1") to allocate from that heap instead of its own
// allocator, which maps 4 KiB pages: a listing of 100,000 entries crosses to
// the page as a 26 MB string copied several times in this process and in the
// web process, and each copy into fresh memory paid one page fault per 4 KiB.
// The web engine's processes inherit both settings; programs started for the
// user do not (platform/user_environment.h).
#pragma once

namespace olvane::shell {

// Called first thing in main, before GTK starts.
void start_with_window_heap(char** argv);

// Called by a program about to become the window program, which then needs
// no new start of its own.
void prepare_window_heap();

}  // namespace olvane::shell
