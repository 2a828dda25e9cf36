// olvane-window: the desktop file explorer's window program, which the
// launcher `olvane` becomes when no instance is running.
#include "platform/heap_pages.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  olvane::platform::start_with_huge_page_heap(argv);
  return olvane::shell::run(argc, argv);
}
