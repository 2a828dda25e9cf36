// Builds every managed state once, in start-up order, and registers it with
// the state registry. States that share a part hold the same handle.
#pragma once

#include <optional>

#include "app/startup_args.h"
#include "bridge/state_registry.h"
#include "runtime/runtime.h"

namespace olvane::app {

void manage_states(bridge::StateRegistry& states, runtime::Runtime& runtime,
                   std::optional<StartupPath> startup_path);

}  // namespace olvane::app
