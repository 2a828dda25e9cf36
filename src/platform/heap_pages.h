// Huge pages for the heap, where the system hands them out on request.
//
// A listing of 100,000 entries fills about 60 MB of fresh heap blocks (the
// entry table, its sorted copy, the JSON reply). With 4 KiB pages each of
// those blocks costs one page fault per page touched, which under a virtual
// machine is most of the listing's time. When transparent huge pages are in
// "madvise" mode, glibc can ask for them on every heap block it maps, but it
// reads that choice only from its environment at start-up
// (GLIBC_TUNABLES=glibc.malloc.hugetlb=1).
//
// start_with_huge_page_heap: called first thing in main. Starts the program
// again in the same process (execv of /proc/self/exe with the same arguments)
// with the setting added, once; in the new image it takes the setting back out
// of the environment so that programs started from here (opened files,
// terminals, adb) run with the environment the user gave us. Does nothing when
// the setting is already chosen, when the system gives huge pages to every
// block anyway ("always") or never, or when the new start fails.
#pragma once

namespace olvane::platform {

void start_with_huge_page_heap(char** argv);

}  // namespace olvane::platform
