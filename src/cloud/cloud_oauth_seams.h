// Where the browser sign-in listens and how long it waits for the browser.
// The defaults are the program's own; tests give free ports and short waits.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "cloud/cloud_provider_kind.h"

namespace olvane::cloud {

struct OAuthSeams {
  // Google Drive, then OneDrive.
  std::array<std::uint16_t, 2> ports = {43822, 43821};
  std::chrono::milliseconds wait = std::chrono::seconds(180);

  [[nodiscard]] std::uint16_t port_of(CloudProvider provider) const {
    return ports[static_cast<std::size_t>(provider)];
  }
};

}  // namespace olvane::cloud
