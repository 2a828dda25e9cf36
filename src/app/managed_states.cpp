#include "app/managed_states.h"

#include <memory>

#include "app/startup_path_state.h"
#include "fs/watcher_manager.h"
#include "home/home_activity_cache.h"
#include "shellint/in_process_desktop.h"

namespace olvane::app {

void manage_states(bridge::StateRegistry& states, const SharedParts& parts,
                   std::optional<StartupPath> startup_path) {
  states.manage(std::make_shared<StartupPathState>(std::move(startup_path)));
  states.manage(parts.thumbnails);
  states.manage(std::make_shared<fs::WatcherManager>());
  states.manage(parts.operations);
  states.manage(parts.search);
  states.manage(std::make_shared<home::HomeActivityCache>());
  states.manage(parts.analyzer);
  states.manage(parts.cloud);
  states.manage(parts.pc_share);
  states.manage(parts.mirtal);
  states.manage(parts.mcp);
  // Hosts with a desktop of their own (the desktop shell) manage theirs as
  // the Desktop in its place.
  auto desktop = std::make_shared<shellint::InProcessDesktop>();
  states.manage(desktop);
  states.manage<shellint::Desktop>(desktop);
}

}  // namespace olvane::app
