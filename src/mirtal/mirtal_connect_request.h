// MirtalConnectRequest: how to reach the phone companion app (USB or the
// network) and the pairing PIN it shows. Read from the `request` argument as
// an object or as an array of its five fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/arg_convert.h"

namespace olvane::mirtal {

struct MirtalConnectRequest {
  std::string mode;                   // "usb" selects USB; any other text the network
  std::optional<std::string> host;    // network only
  std::optional<std::uint16_t> port;  // none: the default phone port
  std::optional<std::string> serial;  // adb serial, USB only
  std::string pin;

  bool operator==(const MirtalConnectRequest&) const = default;
};

}  // namespace olvane::mirtal

namespace olvane::bridge {

template <>
struct ArgRecord<mirtal::MirtalConnectRequest> {
  static Converted<mirtal::MirtalConnectRequest> read(const ArgValue& value);
};

}  // namespace olvane::bridge
