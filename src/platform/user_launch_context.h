// A GIO launch context whose programs start with the user's environment
// (user_environment.h).
#pragma once

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace olvane::platform {

// A new reference, for the caller to release.
GAppLaunchContext* new_user_launch_context();

}  // namespace olvane::platform
