// olvane: the desktop file explorer.
#include "shell/run.h"

int main(int argc, char** argv) { return olvane::shell::run(argc, argv); }
