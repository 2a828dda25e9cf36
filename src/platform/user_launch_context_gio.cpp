/*
 * Creates a GIO launch context that sets each remembered variable back to the value it had when
 * the user started us, or unsets it when it was unset then.
 */
#include <gio/gio.h>

#include "platform/user_environment.h"
#include "platform/user_launch_context.h"

namespace olvane::platform {

GAppLaunchContext* new_user_launch_context() {
  GAppLaunchContext* context = g_app_launch_context_new();
  for (const EnvironmentChange& change : user_environment_changes()) {
    if (change.value) {
      g_app_launch_context_setenv(context, change.name.c_str(), change.value->c_str());
    } else {
      g_app_launch_context_unsetenv(context, change.name.c_str());
    }
  }
  return context;
}

}  // namespace olvane::platform
