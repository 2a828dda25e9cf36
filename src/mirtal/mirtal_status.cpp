/*
 * Builds the status snapshot and writes it out. build_mirtal_status prunes stale wireless devices
 * under the devices write lock and copies the rest in address order. It then checks for adb, scans
 * USB only when asked, and fills the connection fields from a session copy. The status can be
 * streamed through json::Writer or built as an nlohmann value with the same keys.
 * emit_mirtal_status sends the streamed form as the status-changed event.
 */
#include "mirtal/mirtal_status.h"

#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "bridge/events.h"
#include "mirtal/adb_bridge.h"
#include "mirtal/mirtal_manager.h"

namespace olvane::mirtal {
namespace {

// None becomes JSON null.
nlohmann::json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace

// A clock before the epoch is clamped to 0.
std::uint64_t unix_now_secs() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

void prune_stale_devices(std::map<std::string, WirelessDevice>& devices, std::uint64_t now_secs) {
  std::erase_if(devices, [now_secs](const auto& entry) {
    const std::uint64_t seen = entry.second.last_seen_secs;
    // Removed once kWirelessStaleSecs have passed since last seen; a last_seen later than now is
    // kept, and the first test also keeps the subtraction from wrapping.
    return seen <= now_secs && now_secs - seen >= kWirelessStaleSecs;
  });
}

// Uses the wall clock; the three-argument form takes any now_secs.
MirtalStatus build_mirtal_status(const MirtalManager& manager, bool scan_usb) {
  return build_mirtal_status(manager, scan_usb, unix_now_secs());
}

MirtalStatus build_mirtal_status(const MirtalManager& manager, bool scan_usb,
                                 std::uint64_t now_secs) {
  MirtalStatus status;
  {
    // Exclusive lock, because pruning changes the shared map.
    std::unique_lock lock(manager.devices->mutex);
    prune_stale_devices(manager.devices->value, now_secs);
    for (const auto& [ip, device] : manager.devices->value)
      status.wireless_devices.push_back(device);
  }
  // adb is looked for on every call; the USB scan runs only when scan_usb is set and adb was
  // found.
  const auto adb = find_adb();
  status.adb_available = adb.has_value();
  if (adb && scan_usb) status.usb_devices = scan_usb_devices(*adb);
  // When disconnected, the connection fields keep their defaults.
  if (const auto session = clone_session(manager)) {
    status.connected = true;
    status.device = session->device;
    status.android_version = session->android_version;
    status.transport = session->transport;
    status.base_url = session->base_url;
    status.total_bytes = session->total_bytes;
    status.used_bytes = session->used_bytes;
    status.free_bytes = session->free_bytes;
    status.file_count = session->file_count;
  }
  return status;
}

// Keys go out in this fixed order; device, android_version and base_url go through
// optional_string, while transport is always text.
void write_mirtal_status(json::Writer& writer, const MirtalStatus& status) {
  writer.begin_object();
  writer.key("connected").boolean(status.connected);
  writer.key("device").optional_string(status.device);
  writer.key("android_version").optional_string(status.android_version);
  writer.key("transport").string(status.transport);
  writer.key("base_url").optional_string(status.base_url);
  writer.key("total_bytes").u64(status.total_bytes);
  writer.key("used_bytes").u64(status.used_bytes);
  writer.key("free_bytes").u64(status.free_bytes);
  writer.key("file_count").u64(status.file_count);
  writer.key("adb_available").boolean(status.adb_available);
  writer.key("usb_devices").begin_array();
  for (const UsbDevice& device : status.usb_devices) {
    writer.begin_object();
    writer.key("serial").string(device.serial);
    writer.key("model").string(device.model);
    writer.key("state").string(device.state);
    writer.end_object();
  }
  writer.end_array();
  writer.key("wireless_devices").begin_array();
  for (const WirelessDevice& device : status.wireless_devices) {
    writer.begin_object();
    writer.key("ip").string(device.ip);
    writer.key("device").string(device.device);
    writer.key("port").u64(device.port);
    writer.key("usb_ip").string(device.usb_ip);
    writer.key("last_seen_secs").u64(device.last_seen_secs);
    writer.end_object();
  }
  writer.end_array();
  writer.end_object();
}

// Unlike the streamed form, a missing optional becomes an explicit null; nlohmann objects keep
// their own key order.
nlohmann::json mirtal_status_value(const MirtalStatus& status) {
  nlohmann::json value = nlohmann::json::object();
  value["connected"] = status.connected;
  value["device"] = optional_text(status.device);
  value["android_version"] = optional_text(status.android_version);
  value["transport"] = status.transport;
  value["base_url"] = optional_text(status.base_url);
  value["total_bytes"] = status.total_bytes;
  value["used_bytes"] = status.used_bytes;
  value["free_bytes"] = status.free_bytes;
  value["file_count"] = status.file_count;
  value["adb_available"] = status.adb_available;
  nlohmann::json usb = nlohmann::json::array();
  for (const UsbDevice& device : status.usb_devices)
    usb.push_back({{"serial", device.serial}, {"model", device.model}, {"state", device.state}});
  value["usb_devices"] = std::move(usb);
  nlohmann::json wireless = nlohmann::json::array();
  for (const WirelessDevice& device : status.wireless_devices)
    wireless.push_back({{"ip", device.ip},
                        {"device", device.device},
                        {"port", device.port},
                        {"usb_ip", device.usb_ip},
                        {"last_seen_secs", device.last_seen_secs}});
  value["wireless_devices"] = std::move(wireless);
  return value;
}

// The body is the streamed JSON from write_mirtal_status.
void emit_mirtal_status(const bridge::AppHandle& app, const MirtalStatus& status) {
  json::Writer writer;
  write_mirtal_status(writer, status);
  app.emit(bridge::event_name::kMirtalStatusChanged, writer.take());
}

}  // namespace olvane::mirtal
