/*
 * Keeps the share server matched to the current phone session. A sync coroutine holds a permit for
 * its whole run and works on a snapshot of the session. With no session it stops the share. When
 * settings disable the share, it turns the share off and tells the phone. Otherwise it records the
 * phone's address, finds the host the PC uses toward the phone, restarts the server only if that
 * host changed, sets up an adb reverse for USB, and posts the pairing details.
 * install_pc_share_hooks gives the phone manager three lambdas that call into these functions; adb
 * and phone HTTP outcomes are discarded.
 */
#include "pc_share/share_pairing.h"

#include <mutex>

#include "mirtal/adb_bridge.h"
#include "mirtal/phone_client.h"
#include "pc_share/share_lifecycle.h"
#include "pc_share/share_reply.h"
#include "platform/text_case.h"

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace olvane::pc_share {
namespace {

using runtime::Task;

// adb with `args`, when adb is there; its outcome does not matter.
Task<void> run_adb_quietly(std::vector<std::string> args) {
  // The adb lookup and run block, so they go through run_blocking; capturing args by reference
  // works because the coroutine frame owning args stays alive while suspended here.
  co_await runtime::run_blocking([&args] {
    if (const auto adb = mirtal::find_adb()) (void)mirtal::run_adb(*adb, args);
    return 0;
  });
}

// POSTs to the phone and lets any answer or failure go.
Task<void> notify_phone(const mirtal::MirtalManager& phone, const mirtal::MirtalSession& session,
                        std::string_view route, std::optional<std::string> body) {
  // The request is built from the session's base URL and PIN; the JSON content type and body are
  // added only when a body is given, as for the handshake.
  net::HttpRequest request = mirtal::phone_request("POST", session.base_url, route, session.pin);
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(*body);
  }
  (void)co_await phone.http->send(std::move(request));
}

// Stops the local server, then removes the USB reverse for kPreferredPort, then tells the phone it
// was disconnected.
Task<void> turn_off(const mirtal::MirtalManager& phone, const mirtal::MirtalSession& session,
                    const bridge::AppHandle& app, const PcShareServer& server) {
  // The stop is a plain call made before any await, so the share is down even while adb or the
  // phone is still pending.
  stop_pc_share(server, app);
  if (session.is_usb())
    co_await run_adb_quietly(mirtal::adb_reverse_remove_args(session.serial, kPreferredPort));
  co_await notify_phone(phone, session, "/api/pc-disconnect", std::nullopt);
}

// Where the phone's connections to the share come from: loopback for USB,
// where adb relays them, else the phone's own address; none for a host that
// names no address.
std::optional<boost::asio::ip::address> phone_address_of(const mirtal::MirtalSession& session) {
  // USB connections reach the share through adb on loopback; the compare is case-insensitive, so
  // "LocalHost" also maps to 127.0.0.1.
  if (session.is_usb() || platform::ascii_lower(session.host) == "localhost")
    return boost::asio::ip::address_v4::loopback();
  boost::system::error_code error;
  // Only literal addresses parse; a name such as "phone.lan" yields no address rather than being
  // resolved.
  const auto address = boost::asio::ip::make_address(session.host, error);
  if (error) return std::nullopt;
  return address;
}

void remember_phone_address(const PcShareServer& server, const mirtal::MirtalSession& session) {
  auto address = phone_address_of(session);
  // The value lives behind the server's shared pointer, so it is replaced under that object's
  // mutex.
  std::lock_guard lock(server.phone_address->mutex);
  server.phone_address->value = std::move(address);
}

// Adapts the sync to the hook's Task<void> signature; the sync's Result is dropped.
Task<void> sync_hook(PcShareServer server, mirtal::MirtalManager phone, bridge::AppHandle app) {
  (void)co_await sync_pc_share_with_phone(std::move(phone), app, std::move(server));
}

}  // namespace

Task<Result<void>> sync_pc_share_with_phone(mirtal::MirtalManager phone, bridge::AppHandle app,
                                            PcShareServer server) {
  // The permit is held until this coroutine returns, so a second sync waits for this one;
  // stop_pc_share called through the hook does not take it.
  const auto permit = co_await server.sync_permit->acquire();
  // Works on a copy, so the session used below stays fixed across the awaits that follow.
  const std::optional<mirtal::MirtalSession> session = mirtal::clone_session(phone);
  if (!session) {
    stop_pc_share(server, app);
    co_return Result<void>{};
  }
  if (!server.settings_copy().enabled) {
    co_await turn_off(phone, *session, app, server);
    co_return Result<void>{};
  }
  // Recorded on every enabled sync, whether the running server is kept or restarted.
  remember_phone_address(server, *session);
  const bool usb = session->is_usb();
  std::string host(kUsbHost);
  // Over Wi-Fi the host facing the phone is probed off the event loop; USB always uses kUsbHost.
  if (!usb)
    host = co_await runtime::run_blocking(
        [&session] { return probe_local_host(session->host, session->port); });
  std::optional<PairingDetails> details = running_server_info(server);
  if (!details || details->info.host != host) {
    auto started = start_pc_share(server, app, host, usb);
    if (!started) co_return tl::unexpected(started.error());
    details = std::move(*started);
  }
  // Maps the phone's side to the running server's own port, on every USB sync.
  if (usb) co_await run_adb_quietly(mirtal::adb_reverse_args(session->serial, details->info.port));
  // The handshake is sent on every enabled sync, including when the server was kept.
  co_await notify_phone(phone, *session, "/api/pc-handshake",
                        compact_json(pairing_body(*details, session->transport)));
  co_return Result<void>{};
}

void install_pc_share_hooks(mirtal::MirtalManager& phone, const PcShareServer& server) {
  mirtal::PcShareHooks& hooks = *phone.pc_share_hooks;
  // Each hook captures the server by value; the members used through "->" here (sync_permit,
  // phone_address) are reached through pointers, so those copies work on the same objects.
  hooks.sync_pc_share_with_phone = [server](mirtal::MirtalManager manager, bridge::AppHandle app) {
    return sync_hook(server, std::move(manager), std::move(app));
  };
  // Exposes only the port, or none when no server is running.
  hooks.running_server_info = [server]() -> std::optional<std::uint16_t> {
    const auto details = running_server_info(server);
    if (!details) return std::nullopt;
    return details->info.port;
  };
  hooks.stop_pc_share = [server](const bridge::AppHandle& app) { stop_pc_share(server, app); };
}

}  // namespace olvane::pc_share

#pragma GCC diagnostic pop
