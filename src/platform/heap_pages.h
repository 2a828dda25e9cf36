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
// with the setting added, once, together with the settings `also` names that
// the user has not set (a library's choice of allocator, say). The new image
// keeps them in its environment, so that the helper processes its libraries
// start get them too, and remembers what the user had for the programs it
// starts for the user (user_environment.h). Does nothing when the setting is
// already chosen, when the system gives huge pages to every block anyway
// ("always") or never, or when the new start fails.
//
// prepare_huge_page_heap: the same settings put in this process's
// environment for the program it is about to become (exec); that program's
// start_with_huge_page_heap then finds them and starts only once. Returns
// whether it set anything.
#pragma once

#include <span>

namespace olvane::platform {

struct EnvironmentSetting {
  const char* name;
  const char* value;
};

void start_with_huge_page_heap(char** argv, std::span<const EnvironmentSetting> also = {});
bool prepare_huge_page_heap(std::span<const EnvironmentSetting> also = {});

}  // namespace olvane::platform
