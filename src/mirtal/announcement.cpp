/*
 * Turns one discovery datagram into a WirelessDevice, or into nothing. The sender is checked
 * before any parsing. The datagram must then be a JSON object whose "app" is exactly "Mirtal".
 * Each other field has its own helper, which falls back to a default instead of rejecting the
 * datagram.
 */
#include "mirtal/announcement.h"

#include <nlohmann/json.hpp>
#include <string>

#include "mirtal/local_host.h"
#include "mirtal/mirtal_session.h"
#include "platform/text_case.h"

namespace olvane::mirtal {
namespace {

std::uint16_t announced_port(const nlohmann::json& announcement) {
  const auto found = announcement.find("port");
  // Only integers count: 8787.0, "8787" or a missing port give kDefaultPhonePort.
  if (found == announcement.end() || !found->is_number_integer()) return kDefaultPhonePort;
  // Negative integers are not unsigned, so -1 also falls back. 80 and 70000 fail the range check.
  if (found->is_number_unsigned()) {
    const auto port = found->get<std::uint64_t>();
    if (port >= 1024 && port <= 65535) return static_cast<std::uint16_t>(port);
  }
  return kDefaultPhonePort;
}

// The first 60 code points of the name.
std::string announced_device(const nlohmann::json& announcement) {
  const auto found = announcement.find("device");
  if (found == announcement.end() || !found->is_string()) return "Android Mirtal";
  const auto& name = found->get_ref<const std::string&>();
  std::size_t chars = 0, at = 0;
  while (at < name.size() && chars < kMaxDeviceNameChars) {
    // Each step takes one lead byte plus its continuation bytes (10xxxxxx), so the cut never
    // splits a code point. An empty string stays empty.
    ++at;
    while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) ++at;
    ++chars;
  }
  return name.substr(0, at);
}

std::string announced_usb_ip(const nlohmann::json& announcement) {
  const auto found = announcement.find("usbIp");
  if (found == announcement.end() || !found->is_string()) return {};
  const std::string_view ip =
      platform::trim_unicode_whitespace(found->get_ref<const std::string&>());
  if (ip.empty() || !is_local_host(ip)) return {};
  return std::string(ip);
}

}  // namespace

std::optional<WirelessDevice> read_announcement(std::string_view source, std::string_view bytes,
                                                std::uint64_t now_secs) {
  if (!is_local_host(source)) return std::nullopt;
  // Parsing without exceptions yields a discarded value on bad input, which is_object rejects.
  const auto announcement = nlohmann::json::parse(bytes, nullptr, false);
  if (!announcement.is_object()) return std::nullopt;
  const auto app = announcement.find("app");
  if (app == announcement.end() || !app->is_string() || *app != "Mirtal") return std::nullopt;
  return WirelessDevice{std::string(source), announced_device(announcement),
                        announced_port(announcement), announced_usb_ip(announcement), now_secs};
}

}  // namespace olvane::mirtal
