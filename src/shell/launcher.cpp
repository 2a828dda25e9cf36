// olvane: the program users start. It settles the launches that need no
// window while loading only the start-up parser, the instance socket and the
// outside-command runner: a shell location goes to the outside program, and
// when an instance is already running it gets this launch's arguments. Any
// other launch becomes the window program installed beside this one, with the
// same arguments and the user's environment plus the window's heap settings
// (window_heap.h); that program repeats these steps and makes
// the full single-instance claim, so two first launches at once still end
// with one window.
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "app/startup_args.h"
#include "platform/path_map.h"
#include "platform/sibling_program.h"
#include "platform/single_instance.h"
#include "shell/app_identity.h"
#include "shell/outside_command.h"
#include "shell/window_heap.h"

namespace olvane::shell {
namespace {

constexpr const char* kWindowProgram = "olvane-window";

int start_failed(const std::string& why) {
  std::cerr << "error al iniciar Olvane: " << why << '\n';
  return 1;
}

int launch(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const app::StartupDecision decision =
      app::parse_startup_args(args, platform::PathMap::from_environment());
  if (const auto* pass = std::get_if<app::PassToExplorer>(&decision)) {
    hand_shell_location_over(pass->location);
    return 0;
  }
  if (platform::hand_to_running_instance(platform::instance_paths(kAppIdentifier),
                                         {platform::current_directory(), args}))
    return 0;

  auto window_program = platform::sibling_program_path(kWindowProgram);
  if (!window_program) return start_failed(window_program.error().message());
  prepare_window_heap();
  const std::error_code error = platform::replace_process(*window_program, args);
  return start_failed(*window_program + ": " + error.message());
}

}  // namespace
}  // namespace olvane::shell

int main(int argc, char** argv) { return olvane::shell::launch(argc, argv); }
