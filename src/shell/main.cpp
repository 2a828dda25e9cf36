// olvane-window: the desktop file explorer's window program, which the
// launcher `olvane` becomes when no instance is running.
#include "shell/run.h"
#include "shell/window_heap.h"

int main(int argc, char** argv) {
  olvane::shell::start_with_window_heap(argv);
  return olvane::shell::run(argc, argv);
}
