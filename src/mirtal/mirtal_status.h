// MirtalStatus: the snapshot of the phone link the window shows and the MCP
// tools report, its JSON forms, and the "mirtal-status-changed" event.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "json/writer.h"
#include "mirtal/device_records.h"

namespace olvane::mirtal {

struct MirtalManager;

// A wireless phone not heard from for this long is dropped.
inline constexpr std::uint64_t kWirelessStaleSecs = 35;

struct MirtalStatus {
  bool connected = false;
  std::optional<std::string> device;
  std::optional<std::string> android_version;
  std::string transport = "Desconectado";
  std::optional<std::string> base_url;
  std::uint64_t total_bytes = 0;
  std::uint64_t used_bytes = 0;
  std::uint64_t free_bytes = 0;
  std::uint64_t file_count = 0;
  bool adb_available = false;
  std::vector<UsbDevice> usb_devices;
  std::vector<WirelessDevice> wireless_devices;
};

// Whole seconds since the Unix epoch (0 before it).
[[nodiscard]] std::uint64_t unix_now_secs();

// Removes the wireless phones that went stale by `now_secs` (an entry from
// the future stays). The caller holds the devices' write lock.
void prune_stale_devices(std::map<std::string, WirelessDevice>& devices, std::uint64_t now_secs);

// The snapshot: prunes stale wireless phones, lists the rest by address
// text, looks for adb and, when `scan_usb` is set and adb is there, lists
// the USB phones (blocking until adb ends), then copies the session. Never
// fails. Without a scan it only reads file metadata: fine on any thread.
[[nodiscard]] MirtalStatus build_mirtal_status(const MirtalManager& manager, bool scan_usb);
[[nodiscard]] MirtalStatus build_mirtal_status(const MirtalManager& manager, bool scan_usb,
                                               std::uint64_t now_secs);

// The record in its field order (command replies and the event).
void write_mirtal_status(json::Writer& writer, const MirtalStatus& status);

// The same as a JSON value whose members come out sorted by name (MCP tools).
[[nodiscard]] nlohmann::json mirtal_status_value(const MirtalStatus& status);

// Sends "mirtal-status-changed" with the status.
void emit_mirtal_status(const bridge::AppHandle& app, const MirtalStatus& status);

}  // namespace olvane::mirtal
