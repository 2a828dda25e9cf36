/*
 * Runs the MCP HTTP endpoint on the loopback address. start_mcp_server creates an acceptor on a
 * server strand and spawns run_server, which binds, reports the running state and accepts
 * connections through a connection gate. Each connection runs handle_mcp_connection, which reads
 * the head within a deadline, applies the size limits and guards, reads the body, routes the
 * request and writes one response before shutting down its send side. A generation counter under
 * the control mutex ties the running flag to the task started last.
 */
#include "mcp/mcp_endpoint.h"

#include <openssl/crypto.h>

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>

#include "json/bounded_parse.h"
#include "mcp/mcp_http.h"
#include "mcp/mcp_jsonrpc.h"
#include "mcp/mcp_settings_file.h"
#include "mcp/mcp_status.h"
#include "platform/text_case.h"
#include "runtime/await.h"
#include "runtime/connection_gate.h"

namespace olvane::mcp {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;
using nlohmann::json;

using runtime::kAwait;
// Reset before each body read and each write, so a peer that makes no progress for 30 s is cut
// off.
constexpr std::chrono::seconds kNoProgressTimeout{30};
// Open connections at once; an AI client needs a few.
constexpr std::size_t kMaxConnections = 128;
// Large writes go out in pieces of this size, each with a fresh timeout; it is also the size limit
// for the single-write path.
constexpr std::size_t kWriteChunkBytes = 64 * 1024;

struct Response {
  unsigned status = 200;
  std::string body;
  ExtraHeaders extra;
};

Response refusal(unsigned status, std::string_view text, ExtraHeaders extra = {}) {
  return {status, error_body(text), std::move(extra)};
}

// The running flag changes only for the task started last.
void set_running(const McpServer& server, std::uint64_t generation, bool running) {
  std::lock_guard lock(server.control->mutex);
  // Example: start (generation 1), stop (2), start (3). When task 1 ends late, its
  // set_running(false) is ignored because the generation is now 3.
  if (server.control->value.generation == generation) server.running->store(running);
}

// The message, or none when it is not JSON or nests too deep.
std::optional<json> parse_body(std::string_view body) {
  // parse_bounded also refuses nesting deeper than kMaxJsonDepth, so such a body is answered like
  // malformed JSON.
  auto message = ::olvane::json::parse_bounded(body);
  if (!message) return std::nullopt;
  return std::move(*message);
}

std::string compact(const json& value) {
  // With the replace handler, invalid UTF-8 in strings is written as U+FFFD instead of making dump
  // throw.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// GCC 12 pairs Asio's coroutine frame allocation in the coroutines below with
// the wrong deallocation and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<Response> post_mcp(const McpServer& server, std::string_view body) {
  auto message = parse_body(body);
  if (!message) {
    // JSON-RPC parse error -32700, with a null id because no id could be read.
    const json parse_error{{"jsonrpc", "2.0"},
                           {"id", nullptr},
                           {"error", {{"code", -32700}, {"message", "JSON inválido"}}}};
    co_return Response{400, compact(parse_error), {}};
  }
  const bool batch = message->is_array();
  json replies = json::array();
  if (batch) {
    // Batch elements are handled one at a time, in order; each is awaited before the next starts.
    for (auto& element : *message) {
      std::optional<json> reply = co_await handle_jsonrpc(server, std::move(element));
      if (reply) replies.push_back(std::move(*reply));
    }
  } else {
    std::optional<json> reply = co_await handle_jsonrpc(server, std::move(*message));
    if (reply) replies.push_back(std::move(*reply));
  }
  // When no element produced a reply (an empty batch "[]" included), the answer is 202 with an
  // empty body. Otherwise it is 200 with the array for a batch, or the single reply object.
  Response response{202, {}, {}};
  if (!replies.empty()) {
    response.status = 200;
    response.body = compact(batch ? replies : replies.front());
  }
  co_return response;
}

bool presents_token(std::string_view authorization, std::string_view token) {
  // The "Bearer " prefix must match exactly, case included; without it the presented token is
  // empty.
  constexpr std::string_view kBearer = "Bearer ";
  const std::string_view presented = authorization.starts_with(kBearer)
                                         ? authorization.substr(kBearer.size())
                                         : std::string_view();
  // An empty server token never matches, so while the token is empty every request is refused with
  // 401.
  return !token.empty() && presented.size() == token.size() &&
         CRYPTO_memcmp(presented.data(), token.data(), token.size()) == 0;
}

// The guards' refusal of a request, from its head alone: no Origin, the own
// Host, the bearer token.
std::optional<Response> guard_refusal(const McpServer& server, const RequestHead& head,
                                      std::uint16_t local_port) {
  // Any request carrying an Origin header is refused, whatever its value.
  if (head.origin) return refusal(403, "forbidden");
  const std::string port = std::to_string(local_port);
  // An exact, case-sensitive comparison: "LocalHost:47891" is refused here.
  if (head.host != "127.0.0.1:" + port && head.host != "localhost:" + port)
    return refusal(403, "forbidden");
  // The token is read from a fresh settings copy on each request, so a changed token applies to
  // the next request.
  if (!presents_token(head.authorization, server.settings_copy().token))
    return refusal(401, "unauthorized", {{"WWW-Authenticate", "Bearer"}});
  return std::nullopt;
}

runtime::Task<Response> route(const McpServer& server, const RequestHead& head,
                              std::string_view body) {
  // The method is upper-cased, so "post" matches. The path is compared whole, so "/mcp?x" gets
  // 404.
  const std::string method = platform::ascii_upper(head.method);
  if (method == "GET" && head.path == "/health") {
    const auto app = server.app();
    // Without an app handle, the status is built from an empty PathMap.
    const platform::PathMap drives = app ? app->drives() : platform::PathMap();
    co_return Response{200, mcp_status_json(mcp_status(server, drives)), {}};
  }
  if (method == "GET" && head.path == "/mcp")
    co_return refusal(405, "SSE stream not opened; use POST /mcp", {{"Allow", "POST"}});
  if (method == "POST" && head.path == "/mcp") co_return co_await post_mcp(server, body);
  co_return refusal(404, "not found");
}

runtime::Task<bool> write_all(beast::tcp_stream& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    // Example: a 150 KiB body goes out as writes of 64, 64 and 22 KiB.
    const std::size_t size = std::min(bytes.size(), kWriteChunkBytes);
    stream.expires_after(kNoProgressTimeout);
    auto [error, written] =
        co_await asio::async_write(stream, asio::buffer(bytes.data(), size), kAwait);
    if (error) co_return false;
    bytes.remove_prefix(written);
  }
  co_return true;
}

runtime::Task<void> write_response(beast::tcp_stream& stream, const Response& response) {
  const std::string head = response_head(response.status, response.body.size(), response.extra);
  // Head plus body up to 64 KiB go out in one write; anything larger goes head first, then the
  // body in chunks.
  if (head.size() + response.body.size() <= kWriteChunkBytes) {
    // One write: a small body sent on its own would wait for the peer to
    // acknowledge the head (Nagle).
    const std::array<asio::const_buffer, 2> both = {asio::buffer(head),
                                                    asio::buffer(response.body)};
    stream.expires_after(kNoProgressTimeout);
    (void)co_await asio::async_write(stream, both, kAwait);
  } else if (co_await write_all(stream, head)) {
    co_await write_all(stream, response.body);
  }
  beast::error_code ignored;
  // The send side is shut after every response, so each connection serves a single request; errors
  // are ignored.
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

// Appends one read of at most 4 KiB; false at the end of the stream, on an
// error or once the head's deadline passed.
runtime::Task<bool> read_more(beast::tcp_stream& stream, std::string& received,
                              std::chrono::steady_clock::time_point deadline) {
  std::array<char, kReadChunkBytes> chunk;
  // An absolute deadline shared by every head read, so a peer that drips bytes cannot stretch the
  // head past kHeadTimeout.
  stream.expires_at(deadline);
  auto [error, size] = co_await stream.async_read_some(asio::buffer(chunk), kAwait);
  // Bytes are appended before the error check, since a read can return data together with an
  // error.
  received.append(chunk.data(), size);
  co_return !error;
}

runtime::Task<void> handle_mcp_connection(tcp::socket socket, runtime::ConnectionPlace entered,
                                          McpServer server) {
  const auto head_deadline = std::chrono::steady_clock::now() + runtime::kHeadTimeout;
  beast::tcp_stream stream(std::move(socket));
  // After the stream: an eviction closes the stream only while it exists.
  runtime::ConnectionPlace place = std::move(entered);
  place.close_with([&stream] { stream.close(); });
  std::string received;
  received.reserve(kFirstBufferBytes);
  std::optional<std::size_t> head_end;
  while (!head_end) {
    // End of stream, an error or the passed deadline ends the connection with no reply.
    if (!co_await read_more(stream, received, head_deadline)) co_return;
    head_end = find_head_end(received);
    // The size limit applies only while no head end has been found.
    if (!head_end && received.size() > kMaxHeadBytes) {
      co_await write_response(stream, refusal(431, "headers too large"));
      co_return;
    }
  }
  const RequestHead head = parse_request_head(std::string_view(received).substr(0, *head_end));
  // The declared length is refused before any body byte is read.
  if (head.content_length > kMaxBodyBytes) {
    co_await write_response(stream, refusal(413, "payload too large"));
    co_return;
  }
  boost::system::error_code local_error;
  const auto local = stream.socket().local_endpoint(local_error);
  // Without a local endpoint the port guard cannot run, so the connection closes with no reply.
  if (local_error) co_return;
  // Checked once the head is in, so that a request with the token keeps its
  // place while its body arrives; the refusal is answered after the body.
  std::optional<Response> refused = guard_refusal(server, head, local.port());
  // Only requests that pass the guards are admitted; if the gate refuses admission, the connection
  // closes without a reply.
  if (!refused && !place.admit()) co_return;
  // Bytes past `wanted` that arrived in the same reads are ignored.
  const std::size_t wanted = *head_end + static_cast<std::size_t>(head.content_length);
  while (received.size() < wanted) {
    std::array<char, kReadChunkBytes> chunk;
    stream.expires_after(kNoProgressTimeout);
    auto [error, size] = co_await stream.async_read_some(asio::buffer(chunk), kAwait);
    received.append(chunk.data(), size);
    if (error == asio::error::eof) break;  // a short body goes on
    if (error) co_return;
  }
  const std::string_view body =
      std::string_view(received).substr(*head_end, wanted - std::min(wanted, *head_end));
  if (refused) {
    co_await write_response(stream, *refused);
    co_return;
  }
  const Response response = co_await route(server, head, body);
  co_await write_response(stream, response);
}

runtime::Task<void> run_server(McpServer server, asio::any_io_executor connections,
                               std::shared_ptr<tcp::acceptor> acceptor,
                               std::shared_ptr<std::atomic<bool>> stopped, std::uint16_t port,
                               std::uint64_t generation) {
  // On the server strand: a stop signalled before this point has run already.
  if (stopped->load()) co_return;
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  boost::system::error_code error;
  acceptor->open(endpoint.protocol(), error);
  // Each step runs only if the previous one succeeded, and `error` keeps the first failure.
  if (!error) acceptor->set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor->bind(endpoint, error);
  if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
  // A bind failure, for instance a port already in use, closes the acceptor and reports the server
  // as not running.
  if (error) {
    acceptor->close(error);
    set_running(server, generation, false);
    emit_mcp_status(server);
    co_return;
  }
  set_running(server, generation, true);
  emit_mcp_status(server);
  // The gate belongs to this task and holds at most 128 connections at once.
  runtime::ConnectionGate gate({.max_connections = kMaxConnections});
  runtime::AcceptBackoff backoff;
  for (;;) {
    // Each connection's socket gets its own strand on the connections executor.
    tcp::socket socket(asio::make_strand(connections));
    auto [accept_error] = co_await acceptor->async_accept(socket, kAwait);
    // Stopping closes the acceptor, which ends the pending accept; a connection accepted just as
    // the stop happens is dropped here.
    if (stopped->load() || !acceptor->is_open()) break;
    if (accept_error) {
      // Out of descriptors, for instance: wait instead of spinning.
      asio::steady_timer pause(acceptor->get_executor(), backoff.failed(accept_error));
      co_await pause.async_wait(kAwait);
      continue;
    }
    backoff.succeeded();
    auto place = gate.enter(socket);
    // A socket the gate refuses is dropped and closed by its destructor.
    if (!place) continue;
    const auto executor = socket.get_executor();
    runtime::spawn_detached(executor,
                            handle_mcp_connection(std::move(socket), std::move(*place), server));
  }
  // Reported only if this task's generation is still current.
  set_running(server, generation, false);
  emit_mcp_status(server);
}
#pragma GCC diagnostic pop

}  // namespace

void start_mcp_server(const McpServer& server, const bridge::AppHandle& app) {
  if (server.running->load()) return;
  const std::uint16_t port = server.settings_copy().port;
  // A fresh flag for each start, so stopping an older task cannot stop this one.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(server.control->mutex);
  ServerControl& control = server.control->value;
  // The strand is created once and reused across restarts, so the acceptors of old and new tasks
  // run on the same strand.
  if (!control.strand) control.strand.emplace(asio::make_strand(app.runtime().executor()));
  auto acceptor = std::make_shared<tcp::acceptor>(*control.strand);
  const std::uint64_t generation = ++control.generation;
  // The flag is set at once; the acceptor is closed on the strand, where run_server uses it.
  control.stop = [strand = *control.strand, acceptor, stopped] {
    stopped->store(true);
    asio::post(strand, [acceptor] {
      boost::system::error_code ignored;
      acceptor->close(ignored);
    });
  };
  runtime::spawn_detached(*control.strand, run_server(server, app.runtime().executor(), acceptor,
                                                      stopped, port, generation));
}

void stop_mcp_server(const McpServer& server) {
  std::function<void()> stop;
  {
    std::lock_guard lock(server.control->mutex);
    // Taking the stop closure clears it, so a second stop does nothing; the generation bump turns
    // the old task's later set_running calls into no-ops.
    stop = std::exchange(server.control->value.stop, nullptr);
    ++server.control->value.generation;
    server.running->store(false);
  }
  // Called outside the lock; the closure only sets a flag and posts.
  if (stop) stop();
}

void setup_mcp_server(const McpServer& server, const bridge::AppHandle& app) {
  {
    std::unique_lock lock(server.app_handle->mutex);
    // Replaces any earlier app handle before the server may start.
    server.app_handle->value.emplace(app);
  }
  const McpConfig settings = server.settings_copy();
  // The settings are saved on every setup, whether or not the server is enabled.
  save_mcp_config(settings);
  if (settings.enabled) start_mcp_server(server, app);
}

}  // namespace olvane::mcp
