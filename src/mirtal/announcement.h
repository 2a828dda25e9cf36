// Reading one discovery datagram: the companion app announces itself with a
// small JSON object ({"app":"Mirtal","port":8787,"device":...,"usbIp":...}).
// Pure: any thread; the discovery loop and its fuzz target call it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "mirtal/device_records.h"

namespace olvane::mirtal {

inline constexpr std::size_t kMaxDeviceNameChars = 60;

// The phone `bytes` announce from `source` (its address text) at `now_secs`,
// or none unless the source is local and the bytes are one JSON object with
// app "Mirtal". The port is the announced one within 1024-65535, else 8787;
// the device name its first 60 code points, else "Android Mirtal"; the USB
// address trimmed, and only when it is local.
[[nodiscard]] std::optional<WirelessDevice> read_announcement(std::string_view source,
                                                              std::string_view bytes,
                                                              std::uint64_t now_secs);

}  // namespace olvane::mirtal
