// Commands of the application shell: the start-up path.
#include "app/command_table.h"
#include "app/startup_path_json.h"
#include "app/startup_path_state.h"

namespace olvane::app {
namespace {

void take_startup_path(bridge::Call& call) {
  auto& state = call.state<StartupPathState>("state");
  const auto path = state.take();
  if (!path) return call.reply_null();
  call.reply_json(serialize_startup_path(*path));
}

}  // namespace

void add_shell_commands(std::vector<bridge::CommandSpec>& table) {
  table.push_back(bridge::sync_command("take_startup_path", take_startup_path));
}

}  // namespace olvane::app
