// The process entry of the window program (started by the launcher, see
// launcher.cpp, or directly): reads the command line, hands a shell location
// to the outside program, keeps to one instance, builds the application and
// its context, opens the window "main" and runs the GTK main loop until the
// window closes. Returns the exit status.
#pragma once

namespace olvane::shell {

int run(int argc, char** argv);

}  // namespace olvane::shell
