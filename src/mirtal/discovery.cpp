/*
 * Listens for phone announcements over UDP and keeps the shared device map current. The loop
 * passes each datagram to record_announcement, which parses it and updates manager.devices under
 * its mutex. A status event is emitted only when a new address appears. start_mirtal_discovery
 * runs the loop detached on the app's runtime.
 */
#include "mirtal/discovery.h"

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <mutex>

#include "mirtal/announcement.h"
#include "mirtal/mirtal_status.h"

namespace olvane::mirtal {
namespace {

// Waiting after a failed or oversized receive keeps a repeating socket error from spinning the
// loop.
constexpr auto kErrorPause = std::chrono::milliseconds(250);

}  // namespace

bool record_announcement(MirtalManager& manager, std::string_view source, std::string_view bytes,
                         std::uint64_t now_secs) {
  auto device = read_announcement(source, bytes, now_secs);
  if (!device) return false;

  std::unique_lock lock(manager.devices->mutex);
  DeviceMap& devices = manager.devices->value;
  // Pruning first lets stale phones free room. It also makes an address whose entry expired count
  // as new.
  prune_stale_devices(devices, now_secs);
  const bool existed = devices.contains(device->ip);
  // A full map still refreshes known addresses but drops new ones. The return value is true for a
  // dropped new one too.
  if (existed || devices.size() < kMaxWirelessDevices) devices[device->ip] = std::move(*device);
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
  // With port 0 this reports the port the system picked, not 0.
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
      // An aborted receive means the socket was cancelled or closed, so the task ends instead of
      // retrying.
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
