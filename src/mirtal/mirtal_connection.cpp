/*
 * Pairs with the phone companion and lets it go. mirtal_connect checks the PIN and port, chooses a
 * Route, makes the adb forward for USB, and probes /api/info. Only after all of that does it store
 * a MirtalSession under the session write lock, then refresh the manifest, sync the PC share and
 * emit the status. mirtal_disconnect takes the session out and empties the manifest and both
 * caches, each under its own lock. It then stops the PC share and leaves the phone notice, plus
 * the adb reverse removal for USB, to a detached task.
 */
#include "mirtal/mirtal_connection.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>

#include "json/bounded_parse.h"
#include "mirtal/adb_bridge.h"
#include "mirtal/local_host.h"
#include "mirtal/phone_api.h"
#include "mirtal/phone_info.h"
#include "platform/text_case.h"

namespace olvane::mirtal {
namespace {

// Used when the network host is blank; it also selects the "Wi-Fi Direct P2P" transport label.
constexpr const char* kWifiDirectHost = "192.168.49.1";

// Where the phone is reached, decided before anything is sent.
struct Route {
  std::string host;
  std::string base_url;
  std::string transport;
  std::optional<std::string> adb;  // USB: the adb that makes the forward
};

Result<Route> choose_route(const MirtalConnectRequest& request, std::uint16_t port) {
  const std::string port_text = std::to_string(port);
  // Exact comparison: "USB" takes the network path.
  if (request.mode == "usb") {
    auto adb = find_adb();
    if (!adb)
      return fail(
          "No se encontró adb.exe en este equipo. Usa modo Inalámbrico (Wi-Fi Direct / Red Local "
          "/ Anclaje USB) o instala Android platform-tools.");
    // USB always talks to loopback on the same port; the adb forward made later carries it to the
    // phone.
    return Route{"127.0.0.1", "http://127.0.0.1:" + port_text, "USB Turbo", std::move(adb)};
  }
  std::string host(platform::trim_unicode_whitespace(request.host.value_or("")));
  if (host.empty()) host = kWifiDirectHost;
  // Checked after the blank host is replaced, so the Wi-Fi Direct default must itself pass
  // is_local_host.
  if (!is_local_host(host))
    return fail(
        "Por seguridad solo se permiten direcciones IP locales o Wi-Fi Direct (ej. 192.168.49.1)");
  std::string transport =
      host == kWifiDirectHost ? "Wi-Fi Direct P2P" : "Red directa (" + host + ")";
  std::string base_url = "http://" + host + ":" + port_text;
  return Route{std::move(host), std::move(base_url), std::move(transport), std::nullopt};
}

std::string unreachable_text(const std::string& base_url, const std::string& why) {
  return "No se pudo contactar a Mirtal en " + base_url +
         ". Verifica que el enlace esté iniciado en el teléfono (" + why + ")";
}

// GET /api/info with the trimmed PIN: the phone's details, or the text of
// why the phone cannot be paired.
runtime::Task<Result<PhoneInfo>> probe_phone(const net::HttpClient& http, const Route& route,
                                             const std::string& pin) {
  net::HttpRequest request = phone_request("GET", route.base_url, "/api/info", pin);
  // Caps how much of the info body is read.
  request.body_limit = kInfoBodyLimit;
  const auto response = co_await http.send(std::move(request));
  if (!response) co_return fail(unreachable_text(route.base_url, response.error()));
  // 429 and 403 get their own texts, so they are tested before the general success check.
  if (response->status == 429)
    co_return fail("Demasiados intentos fallidos. Genera un PIN nuevo en tu teléfono.");
  if (response->status == 403)
    co_return fail("PIN incorrecto. Revisa el código de 6 dígitos en Mirtal Companion.");
  if (!response->is_success())
    co_return fail("Mirtal devolvió error HTTP " + net::status_text(response->status));
  const auto body = json::parse_bounded(response->body);
  if (!body) co_return fail("Respuesta inválida de Mirtal: la respuesta no es JSON válido");
  co_return read_phone_info(*body);
}

}  // namespace

runtime::Task<Result<MirtalStatus>> mirtal_connect(MirtalManager manager,
                                                   MirtalConnectRequest request,
                                                   bridge::AppHandle app) {
  const std::string pin(platform::trim_unicode_whitespace(request.pin));
  // Counted in bytes of the trimmed PIN: "123" is refused, "1234" passes.
  if (pin.size() < 4)
    co_return fail("Ingresa el PIN de 6 dígitos que muestra Mirtal en tu teléfono");
  const std::uint16_t port = request.port.value_or(kDefaultPhonePort);
  // Also refuses 0, since every value below 1024 fails.
  if (port < 1024) co_return fail("Puerto inválido");
  auto route = choose_route(request, port);
  // The route is chosen before the PIN characters are checked, so the refusal text can name
  // base_url.
  if (!route) co_return tl::unexpected(std::move(route.error()));
  // A CR or LF in the PIN would smuggle headers of its own: refused before
  // adb or the network is touched.
  if (!is_sendable_pin(pin))
    co_return fail(unreachable_text(route->base_url, "el PIN tiene caracteres no válidos"));

  std::optional<std::string> serial;
  // A blank serial becomes none; a non-blank one is kept as sent, untrimmed.
  if (request.serial && !platform::trim_unicode_whitespace(*request.serial).empty())
    serial = request.serial;
  if (route->adb) {
    const std::string& adb = *route->adb;
    const auto args = adb_forward_args(serial, port);
    // run_adb runs on the blocking pool; the by-reference captures stay valid because this frame
    // waits for it.
    const auto forwarded = co_await runtime::run_blocking([&] { return run_adb(adb, args); });
    if (!forwarded) co_return tl::unexpected(forwarded.error());
  }
  const auto info = co_await probe_phone(*manager.http, *route, pin);
  if (!info) co_return tl::unexpected(info.error());

  // Info fields the phone left out take fixed defaults, e.g. device "Android Mirtal" and sizes 0.
  MirtalSession session{request.mode,
                        route->host,
                        port,
                        serial,
                        pin,
                        route->base_url,
                        route->transport,
                        info->device.value_or("Android Mirtal"),
                        info->android.value_or(""),
                        info->total_bytes.value_or(0),
                        info->used_bytes.value_or(0),
                        info->free_bytes.value_or(0),
                        info->file_count.value_or(0)};
  {
    // The lock is released before the awaits that follow, so no lock is held across a suspension.
    std::unique_lock lock(manager.session->mutex);
    manager.session->value = std::move(session);
  }
  (void)co_await fetch_manifest(manager);
  // Runs after the manifest fetch, whose outcome is ignored.
  co_await sync_pc_share_with_phone(*manager.pc_share_hooks, manager, app);
  // false: no USB scan.
  MirtalStatus status = build_mirtal_status(manager, false);
  emit_mirtal_status(app, status);
  co_return status;
}

void mirtal_disconnect(const MirtalManager& manager, const bridge::AppHandle& app) {
  std::optional<MirtalSession> session;
  {
    std::unique_lock lock(manager.session->mutex);
    // Leaves none behind, so clone_session reports no phone from here on.
    session = std::exchange(manager.session->value, std::nullopt);
  }
  {
    // The empty snapshot is built before the lock is taken, keeping the critical section short.
    ManifestSnapshot empty = make_manifest({});
    std::unique_lock lock(manager.manifest->mutex);
    manager.manifest->value = std::move(empty);
  }
  {
    std::lock_guard lock(manager.ram_cache->mutex);
    manager.ram_cache->value.clear();
  }
  {
    std::lock_guard lock(manager.thumb_cache->mutex);
    manager.thumb_cache->value.clear();
  }
  // Read before stop_pc_share; the default share port applies when none is reported.
  const std::uint16_t share_port =
      running_server_port(*manager.pc_share_hooks).value_or(kDefaultSharePort);
  stop_pc_share(*manager.pc_share_hooks, app);
  // Only when a phone was connected; the session is moved into the task, and the shared client is
  // copied so the task owns a handle.
  if (session)
    runtime::spawn_detached(app.runtime().executor(),
                            notify_phone_disconnect(manager.http, std::move(*session), share_port));
  // Emitted at once, without waiting for the phone.
  emit_mirtal_status(app, build_mirtal_status(manager, false));
}

runtime::Task<void> notify_phone_disconnect(std::shared_ptr<net::HttpClient> http,
                                            MirtalSession session, std::uint16_t share_port) {
  net::HttpRequest request =
      phone_request("POST", session.base_url, "/api/pc-disconnect", session.pin);
  (void)co_await http->send(std::move(request));
  // Every session gets the POST; only USB sessions also remove the reverse, and only if adb is
  // still found.
  if (!session.is_usb()) co_return;
  const auto adb = find_adb();
  if (!adb) co_return;
  const auto args = adb_reverse_remove_args(session.serial, share_port);
  (void)co_await runtime::run_blocking([&] { return run_adb(*adb, args); });
}

}  // namespace olvane::mirtal
