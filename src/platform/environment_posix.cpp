/*
 * Looks the name up with getenv; only an unset COMPUTERNAME falls back to gethostname.
 */
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/environment.h"

namespace olvane::platform {

std::optional<std::string> environment_variable(const std::string& name) {
  if (const char* value = ::getenv(name.c_str())) return std::string(value);
  if (name != "COMPUTERNAME") return std::nullopt;
  // Zeroed, and gethostname never gets its last byte, so even a cut-off name ends in a zero.
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return std::nullopt;
  return std::string(host);
}

}  // namespace olvane::platform
