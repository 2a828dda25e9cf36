// The environment of the programs started for the user.
//
// A program of ours may start itself again with settings of its own in its
// environment (heap_pages.h), kept there for itself and for the helper
// processes its libraries start (the web engine's). Programs started for the
// user (opened files, terminals, adb, scripts) get the environment the user
// started us with instead: ours with those names set back as they were.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace olvane::platform {

// A name and the value it had when the user started us; nullopt when unset.
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;
};

// Called once, at start and before any other thread runs.
void remember_user_environment(std::vector<EnvironmentChange> before);

// The names to set back, in launchers that take changes to our environment.
const std::vector<EnvironmentChange>& user_environment_changes();

// A whole environment for exec and spawn calls. Without remembered changes it
// is ours.
char** user_environment();

}  // namespace olvane::platform
