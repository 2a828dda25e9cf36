// The phones the status reports besides the connected one: those adb sees on
// USB and those that announced themselves on the local network.
#pragma once

#include <cstdint>
#include <string>

namespace olvane::mirtal {

// One line of `adb devices -l`.
struct UsbDevice {
  std::string serial;
  std::string model;  // the model: token with "_" as blanks, else the serial
  std::string state;  // as adb prints it: device, unauthorized, offline, ...

  bool operator==(const UsbDevice&) const = default;
};

// A phone that announced itself; keyed by `ip` in MirtalManager::devices.
struct WirelessDevice {
  std::string ip;  // the announcement's source address
  std::string device;
  std::uint16_t port = 0;
  std::string usb_ip;                // empty when none or not local
  std::uint64_t last_seen_secs = 0;  // Unix seconds of the last announcement

  bool operator==(const WirelessDevice&) const = default;
};

}  // namespace olvane::mirtal
