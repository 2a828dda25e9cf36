#include "media_server/media_responder.h"

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "loopback_http/access_checks.h"
#include "loopback_http/scheme_reply.h"
#include "platform/random.h"
#include "runtime/await.h"
#include "runtime/connection_gate.h"

namespace olvane::media_server {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

using runtime::kAwait;
// Request heads larger than this fail the parse, which ends the session without a reply.
constexpr std::size_t kHeaderLimit = 16 * 1024;
// Applied to every write and, once a connection is admitted, to each later read.
constexpr std::chrono::seconds kIdleTimeout{30};
// Open connections at once: the window's media elements keep a few.
constexpr std::size_t kMaxConnections = 128;
// Every accepted target starts with this prefix, followed by the token segment.
constexpr std::string_view kPrefix = "/media/";

// Read-only by every session; schemes is a reference, so the responders must outlive the server.
struct MediaSite {
  const bridge::SchemeResponders& schemes;
  std::string token;
  std::uint16_t port = 0;
};

// The schemes whose in-memory previews stream from "/<scheme>/...".
constexpr std::array<std::string_view, 2> kRemoteSchemes = {"olvane-cloud", "olvane-mirtal"};

// The responder scheme to ask and the target that responder receives.
struct SchemeTarget {
  std::string_view scheme;
  std::string target;
};

// The scheme and its own target of a target under /media/<token>/:
// "/olvane-mirtal/ram?key=k" -> olvane-mirtal "/ram?key=k"; anything else, as
// "/file?path=...", goes to olvane-file as it is.
std::optional<SchemeTarget> scheme_target(const MediaSite& site, std::string_view target) {
  // Example: "/media/t/olvane-cloud/x?y" with token t passes the prefix and token checks, leaves
  // "/olvane-cloud/x?y", and matches "/olvane-cloud/". substr(prefix.size() - 1) keeps the leading
  // slash, so the result is olvane-cloud with target "/x?y".
  if (!target.starts_with(kPrefix)) return std::nullopt;
  target.remove_prefix(kPrefix.size());
  const auto slash = target.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  // A missing or wrong token segment gives nullopt, which the session answers with 404.
  if (!loopback_http::same_secret(target.substr(0, slash), site.token)) return std::nullopt;
  target.remove_prefix(slash);
  for (std::string_view scheme : kRemoteSchemes) {
    const std::string prefix = "/" + std::string(scheme) + "/";
    if (target.starts_with(prefix))
      return SchemeTarget{scheme, std::string(target.substr(prefix.size() - 1))};
  }
  // Any target that matches no remote scheme goes to olvane-file unchanged, leading slash
  // included.
  return SchemeTarget{"olvane-file", std::string(target)};
}

// A refusal without a body, after which the connection closes.
runtime::Task<void> refuse(beast::tcp_stream& stream, http::status status, unsigned version) {
  // Sent with Content-Length 0 and keep-alive off; every caller then leaves the loop.
  http::response<http::empty_body> response{status, version};
  response.content_length(0);
  response.keep_alive(false);
  stream.expires_after(kIdleTimeout);
  co_await http::async_write(stream, response, kAwait);
}

// head_deadline is fixed when the connection opens. A peer that trickles bytes therefore cannot
// hold the first request open past kHeadTimeout.
runtime::Task<void> run_session(tcp::socket socket, runtime::ConnectionPlace entered,
                                std::shared_ptr<const MediaSite> site) {
  const auto head_deadline = std::chrono::steady_clock::now() + runtime::kHeadTimeout;
  beast::tcp_stream stream(std::move(socket));
  // After the stream: an eviction closes the stream only while it exists.
  runtime::ConnectionPlace place = std::move(entered);
  // Lets the gate close this socket when it evicts the connection.
  place.close_with([&stream] { stream.close(); });
  bool admitted = false;
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::empty_body> parser;
    parser.header_limit(kHeaderLimit);
    // Before admission, every read shares the fixed head deadline; after admission, each request
    // gets a fresh idle timeout.
    if (admitted)
      stream.expires_after(kIdleTimeout);
    else
      stream.expires_at(head_deadline);
    auto [read_error, read_size] = co_await http::async_read(stream, buffer, parser, kAwait);
    // Timeouts, parse errors and peer closes all end the session here.
    if (read_error) break;
    const auto& request = parser.get();
    const unsigned version = request.version();
    // The Host header must name this server's own port, otherwise the reply is 403.
    if (!loopback_http::is_own_authority(request[http::field::host], site->port)) {
      co_await refuse(stream, http::status::forbidden, version);
      break;
    }
    auto target = scheme_target(*site, request.target());
    if (!target) {
      co_await refuse(stream, http::status::not_found, version);
      break;
    }
    // Only GET and HEAD reach the responders; any other verb gets 405.
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      co_await refuse(stream, http::status::method_not_allowed, version);
      break;
    }
    // Admission is asked for once, after the first well-formed request. If the gate refuses, the
    // connection closes without a reply.
    if (!admitted && !place.admit()) break;
    admitted = true;
    // The method, the scheme's own target and every header are passed on to the scheme responder.
    bridge::SchemeRequest scheme{
        std::string(request.method_string()), std::move(target->target), {}};
    for (const auto& field : request)
      scheme.headers.emplace_back(field.name_string(), field.value());
    const bool keep_alive = request.keep_alive();
    bridge::SchemeResponse answer = co_await loopback_http::ask_scheme(
        site->schemes, std::string(target->scheme), std::move(scheme));
    // Streamed answers are written by write_streamed, and a false return ends the session.
    if (answer.stream) {
      if (!co_await loopback_http::write_streamed(stream, std::move(answer), version, keep_alive))
        break;
      continue;
    }
    auto response = loopback_http::in_memory_response(std::move(answer), version);
    response.keep_alive(keep_alive);
    stream.expires_after(kIdleTimeout);
    auto [write_error, written] = co_await http::async_write(stream, response, kAwait);
    // need_eof means the body's end is marked only by closing the connection, so the loop must
    // stop.
    if (write_error || response.need_eof()) break;
  }
  // Half-closes the send side on every exit; errors are ignored because the session is over.
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

runtime::Task<void> accept_loop(asio::io_context& io, std::shared_ptr<tcp::acceptor> acceptor,
                                std::shared_ptr<const MediaSite> site) {
  runtime::ConnectionGate gate({.max_connections = kMaxConnections});
  runtime::AcceptBackoff backoff("olvane: media responder");
  while (acceptor->is_open()) {
    // Each connection gets its own strand, so its session's handlers never run at the same time.
    tcp::socket socket(asio::make_strand(io));
    auto [error] = co_await acceptor->async_accept(socket, kAwait);
    // operation_aborted means the acceptor was closed, which stops the loop.
    if (error == asio::error::operation_aborted) break;
    if (error) {
      // Other accept errors wait for the backoff's delay before the next try.
      asio::steady_timer pause(acceptor->get_executor(), backoff.failed(error));
      co_await pause.async_wait(kAwait);
      continue;
    }
    backoff.succeeded();
    auto place = gate.enter(socket);
    // When the gate refuses, the socket is destroyed at the end of the iteration, which closes it.
    if (!place) continue;
    const auto executor = socket.get_executor();
    runtime::spawn_detached(executor, run_session(std::move(socket), std::move(*place), site));
  }
}

}  // namespace

// Returns the media origin, or the error of the first step among open, bind and listen that fails.
OsResult<std::string> start_media_responder(app::Application& app) {
  asio::io_context& io = app.runtime().io();
  auto acceptor = std::make_shared<tcp::acceptor>(asio::make_strand(io));
  // Port 0 lets the system pick a free loopback port, which local_endpoint reports afterwards.
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
  boost::system::error_code error;
  acceptor->open(endpoint.protocol(), error);
  if (!error) acceptor->bind(endpoint, error);
  if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
  if (error) return tl::unexpected(std::error_code(error));
  auto site = std::make_shared<const MediaSite>(MediaSite{
      app.scheme_responders(), platform::random_token(), acceptor->local_endpoint().port()});
  std::string origin =
      "http://127.0.0.1:" + std::to_string(site->port) + std::string(kPrefix) + site->token;
  // The loop holds the acceptor and the site through shared_ptr copies, so both live as long as
  // the detached loop does.
  runtime::spawn_detached(acceptor->get_executor(), accept_loop(io, acceptor, site));
  return origin;
}

}  // namespace olvane::media_server
