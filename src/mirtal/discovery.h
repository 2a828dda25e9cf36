// Discovery of phones on the local network: the companion app announces
// itself with small UDP datagrams ({"app":"Mirtal","port":8787,"device":...,
// "usbIp":...}); each one refreshes the phone's entry in the devices part,
// and a phone not listed yet sends "mirtal-status-changed". Discovery never
// talks back to a phone.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "bridge/app_handle.h"
#include "mirtal/mirtal_manager.h"
#include "runtime/runtime.h"

namespace olvane::mirtal {

inline constexpr std::uint16_t kDiscoveryPort = 8788;
inline constexpr std::size_t kMaxWirelessDevices = 32;
inline constexpr std::size_t kMaxAnnouncementBytes = 4096;

// Handles one datagram from `source` (its address text) received at
// `now_secs`: ignores it unless the source is local and the bytes are one
// JSON object with app "Mirtal"; otherwise prunes stale phones and stores
// the announcement (a known address is refreshed; a new one only while fewer
// than 32 are stored). True when the address had no fresh entry: the caller
// then sends the status event, even if the map was full.
[[nodiscard]] bool record_announcement(MirtalManager& manager, std::string_view source,
                                       std::string_view bytes, std::uint64_t now_secs);

// Receives announcements on 0.0.0.0:`port` (8788; 0 picks a free port) until
// the runtime stops. `on_bound` gets the bound port once the socket is ready.
// A port that cannot be bound ends the task at once and silently.
runtime::Task<void> mirtal_discovery_loop(bridge::AppHandle app, MirtalManager manager,
                                          std::uint16_t port,
                                          std::function<void(std::uint16_t)> on_bound = {});

// Starts the loop on port 8788 as a detached task (the window's setup hook).
void start_mirtal_discovery(const bridge::AppHandle& app, const MirtalManager& manager);

}  // namespace olvane::mirtal
