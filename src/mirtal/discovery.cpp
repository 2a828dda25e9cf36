#include "mirtal/discovery.h"

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <mutex>
#include <nlohmann/json.hpp>

#include "mirtal/local_host.h"
#include "mirtal/mirtal_status.h"
#include "platform/text_case.h"

namespace olvane::mirtal {
namespace {

constexpr std::size_t kMaxDeviceNameChars = 60;
constexpr auto kErrorPause = std::chrono::milliseconds(250);

std::uint16_t announced_port(const nlohmann::json& announcement) {
  const auto found = announcement.find("port");
  if (found == announcement.end() || !found->is_number_integer()) return kDefaultPhonePort;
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

bool record_announcement(MirtalManager& manager, std::string_view source, std::string_view bytes,
                         std::uint64_t now_secs) {
  if (!is_local_host(source)) return false;
  const auto announcement = nlohmann::json::parse(bytes, nullptr, false);
  if (!announcement.is_object()) return false;
  const auto app = announcement.find("app");
  if (app == announcement.end() || !app->is_string() || *app != "Mirtal") return false;
  WirelessDevice device{std::string(source), announced_device(announcement),
                        announced_port(announcement), announced_usb_ip(announcement), now_secs};

  std::unique_lock lock(manager.devices->mutex);
  DeviceMap& devices = manager.devices->value;
  prune_stale_devices(devices, now_secs);
  const bool existed = devices.contains(device.ip);
  if (existed || devices.size() < kMaxWirelessDevices) devices[device.ip] = std::move(device);
  return !existed;
}

runtime::Task<void> mirtal_discovery_loop(bridge::AppHandle app, MirtalManager manager,
                                          std::uint16_t port,
                                          std::function<void(std::uint16_t)> on_bound) {
  namespace ip = boost::asio::ip;
  auto executor = co_await boost::asio::this_coro::executor;
  ip::udp::socket socket(executor);
  boost::system::error_code error;
  socket.open(ip::udp::v4(), error);
  if (!error) socket.bind({ip::address_v4::any(), port}, error);
  if (error) co_return;
  if (on_bound) on_bound(socket.local_endpoint().port());

  // One byte more than an announcement may hold: Linux cuts a longer
  // datagram to the buffer without saying so, so a full buffer means one that
  // was too long, and it is dropped like a failed receive.
  std::vector<char> buffer(kMaxAnnouncementBytes + 1);
  boost::asio::steady_timer pause(executor);
  for (;;) {
    ip::udp::endpoint sender;
    const std::size_t got = co_await socket.async_receive_from(
        boost::asio::buffer(buffer), sender,
        boost::asio::redirect_error(boost::asio::use_awaitable, error));
    if (error || got > kMaxAnnouncementBytes) {
      if (error == boost::asio::error::operation_aborted) co_return;
      pause.expires_after(kErrorPause);
      co_await pause.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, error));
      continue;
    }
    const std::string source = sender.address().to_string();
    if (record_announcement(manager, source, std::string_view(buffer.data(), got), unix_now_secs()))
      emit_mirtal_status(app, build_mirtal_status(manager, false));
  }
}

void start_mirtal_discovery(const bridge::AppHandle& app, const MirtalManager& manager) {
  runtime::spawn_detached(app.runtime().executor(),
                          mirtal_discovery_loop(app, manager, kDiscoveryPort));
}

}  // namespace olvane::mirtal
