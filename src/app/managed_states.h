// Registers every managed state with the state registry: the states built
// from the shared parts, and the three built at registration time (the
// start-up path, the folder watchers, the home activity cache).
#pragma once

#include <optional>

#include "app/shared_parts.h"
#include "app/startup_args.h"
#include "bridge/state_registry.h"

namespace olvane::app {

void manage_states(bridge::StateRegistry& states, const SharedParts& parts,
                   std::optional<StartupPath> startup_path);

}  // namespace olvane::app
