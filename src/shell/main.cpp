// olvane-window: the desktop file explorer's window program, which the
// launcher `olvane` becomes when no instance is running.
#include "shell/run.h"

int main(int argc, char** argv) { return olvane::shell::run(argc, argv); }
