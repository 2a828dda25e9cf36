/*
 * Reports elevation as an effective user id of zero.
 */
#include "platform/elevation.h"

#include <unistd.h>

namespace olvane::platform {

bool is_elevated() { return geteuid() == 0; }

}  // namespace olvane::platform
