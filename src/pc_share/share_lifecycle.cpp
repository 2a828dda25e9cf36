/*
 * Brings the share server up and down through the shared record in PcShareServer: the running
 * flag, the stop generation and the server info behind its mutex. A start first stops whatever
 * ran. It then binds a listener and makes a certificate, publishes the info, sets the flag and
 * spawns the listener with a new generation. A stop clears the flag and the info, bumps the
 * generation and emits the status. running_server_info and pairing_body read that record for the
 * phone, while probe_local_host works alone on an io_context of its own.
 */
#include "pc_share/share_lifecycle.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <mutex>
#include <shared_mutex>

#include "pc_share/ephemeral_tls.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_listener.h"
#include "platform/error_text.h"
#include "platform/random.h"

namespace olvane::pc_share {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;

std::string access_mode_of(const PcShareConfig& config) {
  return config.write_enabled ? "read-write" : "read-only";
}

// A listener on address:port; the error of the first step that fails.
boost::system::error_code listen_on(tcp::acceptor& acceptor, const asio::ip::address& address,
                                    std::uint16_t port) {
  boost::system::error_code error;
  // bind_listener calls this up to three times on one acceptor, so an earlier open one is closed
  // before reopening.
  if (acceptor.is_open()) acceptor.close(error);
  const tcp::endpoint endpoint(address, port);
  acceptor.open(endpoint.protocol(), error);
  // Each step runs only while every earlier one succeeded, so the returned error is that of the
  // first step that failed.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  // A failed try leaves the acceptor closed, ready for the next attempt.
  if (error) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
  }
  return error;
}

// Binds port 8789, else a port the system picks, on the address the phone
// is told; an address that is not this machine's falls back to every address.
Result<tcp::acceptor> bind_listener(const asio::any_io_executor& executor,
                                    const std::string& host) {
  boost::system::error_code error;
  asio::ip::address address = asio::ip::make_address(host, error);
  // A host that does not parse as an address listens on every IPv4 address.
  if (error) address = asio::ip::address_v4::any();
  tcp::acceptor acceptor(executor);
  error = listen_on(acceptor, address, kPreferredPort);
  if (error == boost::system::errc::address_not_available) {
    address = asio::ip::address_v4::any();
    error = listen_on(acceptor, address, kPreferredPort);
  }
  // Any remaining failure, such as the preferred port already taken, retries on port 0, and the
  // port the system picks is read back from local_endpoint by the caller.
  if (error) error = listen_on(acceptor, address, 0);
  if (!error) return acceptor;
  return fail("No se pudo abrir puerto para compartir PC: " +
              platform::system_error_message(error));
}

}  // namespace

nlohmann::json pairing_body(const PairingDetails& details, std::string_view transport) {
  return {{"accessMode", details.access_mode},     {"certSha256", details.info.cert_sha256},
          {"includeCloud", details.include_cloud}, {"pcHost", details.info.host},
          {"pcName", details.info.pc_name},        {"pcPort", details.info.port},
          {"pcToken", details.info.token},         {"transport", transport}};
}

std::optional<PairingDetails> running_server_info(const PcShareServer& server) {
  const PcShareConfig config = server.settings_copy();
  // Both the enabled setting and the running flag are needed, and the info must be present too.
  if (!config.enabled || !server.running->load()) return std::nullopt;
  auto info = server.server_info_copy();
  if (!info) return std::nullopt;
  return PairingDetails{std::move(*info), access_mode_of(config), config.include_cloud};
}

std::string probe_local_host(const std::string& phone_host, std::uint16_t phone_port) {
  asio::io_context io;
  boost::system::error_code error;
  udp::socket socket(io);
  socket.open(udp::v4(), error);
  if (!error) socket.bind(udp::endpoint(asio::ip::address_v4::any(), 0), error);
  if (error) return std::string(kFallbackHost);
  udp::resolver resolver(io);
  // numeric_service takes the port as a number, without a service-name lookup.
  const auto targets = resolver.resolve(udp::v4(), phone_host, std::to_string(phone_port),
                                        udp::resolver::numeric_service, error);
  if (error) return std::string(kFallbackHost);
  bool connected = false;
  // The first resolved endpoint that connects wins; a UDP connect sends nothing and only fixes the
  // route and local address.
  for (const auto& target : targets) {
    socket.connect(target.endpoint(), error);
    if (!error) {
      connected = true;
      break;
    }
  }
  if (!connected) return std::string(kFallbackHost);
  const auto local = socket.local_endpoint(error);
  // An IPv6, unspecified or unreadable local address falls back like every other failure.
  if (error || !local.address().is_v4() || local.address().is_unspecified())
    return std::string(kFallbackHost);
  return local.address().to_string();
}

Result<PairingDetails> start_pc_share(const PcShareServer& server, const bridge::AppHandle& app,
                                      const std::string& host, bool usb) {
  // Stopping first bumps the generation, so a listener from a previous start stops accepting.
  stop_pc_share(server, app);
  const PcShareConfig config = server.settings_copy();
  if (!config.enabled) return fail("El acceso a la PC desde el móvil está desactivado");
  auto listener = bind_listener(app.runtime().executor(), usb ? std::string(kUsbHost) : host);
  if (!listener) return tl::unexpected(listener.error());
  boost::system::error_code error;
  const auto local = listener->local_endpoint(error);
  if (error) return fail(platform::system_error_message(error));

  std::vector<std::string> names = {"localhost", "127.0.0.1"};
  if (host != "localhost" && host != "127.0.0.1") names.push_back(host);
  auto tls = make_ephemeral_tls(names);
  if (!tls) return tl::unexpected(tls.error());

  PcShareServerInfo info{pc_name(), host, platform::random_token(), tls->cert_sha256, local.port()};
  // The listener keeps this value and accepts only while the counter still equals it and running
  // is set; any later stop or start bumps it.
  const std::uint64_t generation = ++*server.stop_generation;
  {
    std::unique_lock lock(server.server_info->mutex);
    server.server_info->value = info;
  }
  // The info is stored before the flag is set, so a reader that sees running also finds the info.
  server.running->store(true);
  runtime::spawn_detached(
      listener->get_executor(),
      run_pc_share_listener(std::move(*listener), tls->context, server, app, generation));
  log_pc_share(app, server, "Puente TLS listo",
               "https://" + host + ":" + std::to_string(info.port) + " (" +
                   (config.write_enabled ? "Lectura + Escritura" : "Solo lectura") + ")");
  return PairingDetails{std::move(info), access_mode_of(config), config.include_cloud};
}

void stop_pc_share(const PcShareServer& server, const bridge::AppHandle& app) {
  server.running->store(false);
  ++*server.stop_generation;
  {
    std::unique_lock lock(server.server_info->mutex);
    server.server_info->value.reset();
  }
  // The status is built after the record is cleared, so it reports the server as stopped.
  emit_pc_share_status(app, build_pc_share_status(server));
}

}  // namespace olvane::pc_share
