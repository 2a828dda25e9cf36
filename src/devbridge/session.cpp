/*
 * Serves one accepted connection as a loop of HTTP requests. Each request is read with a fresh
 * parser into a buffer kept across requests, so bytes of a following request carry over. The
 * header is read and checked for access first. Only then does the connection take its place and
 * read the body. Refusals and size errors get a last response that ends the loop. Each admitted
 * request goes to handle_request, and the Routed alternative decides whether the answer is written
 * here, streamed, or the connection becomes an event socket.
 */
#include "devbridge/session.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <optional>
#include <variant>

#include "loopback_http/scheme_reply.h"
#include "runtime/await.h"

namespace olvane::devbridge {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

using runtime::kAwait;
constexpr unsigned kHttp11 = 11;
constexpr http::status kHeaderTooLarge = http::status::request_header_fields_too_large;
constexpr http::status kBodyTooLarge = http::status::payload_too_large;
// Each read asks the socket for at most the buffer's free room (512 bytes at
// the least): room for a whole large piece keeps a body of tens of KB (the
// paths of a big selection) from arriving in a hundred reads.
constexpr std::size_t kReadRoom = 64 * 1024;

// Writes a response after which the connection closes.
runtime::Task<void> write_last(beast::tcp_stream& stream, Response response) {
  // Keep-alive is turned off so the response announces the close; each caller leaves its loop
  // right after.
  response.keep_alive(false);
  stream.expires_after(kIdleTimeout);
  co_await http::async_write(stream, response, kAwait);
}

runtime::Task<void> write_continue(beast::tcp_stream& stream, unsigned version) {
  http::response<http::empty_body> interim{http::status::continue_, version};
  stream.expires_after(kIdleTimeout);
  co_await http::async_write(stream, interim, kAwait);
}

bool expects_continue(const RequestHeader& header) {
  return beast::iequals(header[http::field::expect], "100-continue");
}

}  // namespace

runtime::Task<void> run_session(asio::ip::tcp::socket socket, runtime::ConnectionPlace entered,
                                std::shared_ptr<Routes> routes,
                                std::shared_ptr<EventFanout> fanout) {
  // Taken at the accept, so every read before the first admission shares one deadline, however
  // many pieces the head arrives in.
  const auto head_deadline = std::chrono::steady_clock::now() + runtime::kHeadTimeout;
  beast::tcp_stream stream(std::move(socket));
  // After the stream: an eviction closes the stream only while it exists.
  runtime::ConnectionPlace place = std::move(entered);
  place.close_with([&stream] { stream.close(); });
  bool admitted = false;
  beast::flat_buffer buffer;
  buffer.reserve(kReadRoom);
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kBodyLimit);
    // Eager parsing goes on into body bytes already buffered, so a small body sent with its header
    // can be complete after the header read.
    parser.eager(true);

    if (admitted)
      stream.expires_after(kIdleTimeout);
    else
      stream.expires_at(head_deadline);
    auto [header_error, header_size] =
        co_await http::async_read_header(stream, buffer, parser, kAwait);
    // A declared length over the limit fails once every field is parsed
    // (before the parser calls the header done); access is still checked
    // first.
    bool too_long = header_error == http::error::body_limit;
    if (header_error && !too_long) {
      if (header_error == http::error::header_limit)
        co_await write_last(stream, status_response(kHeaderTooLarge, kHttp11));
      break;
    }
    if (auto refusal = refuse_access(*routes, parser.get())) {
      co_await write_last(stream, std::move(*refusal));
      break;
    }
    // Only the first request takes the place; if that fails, the connection ends without an
    // answer.
    if (!admitted && !place.admit()) break;
    admitted = true;
    if (!too_long && !parser.is_done()) {
      // A client that sent Expect: 100-continue holds its body until this interim answer, and it
      // gets one only after access passed.
      if (expects_continue(parser.get())) co_await write_continue(stream, parser.get().version());
      stream.expires_after(kIdleTimeout);
      auto [body_error, body_size] = co_await http::async_read(stream, buffer, parser, kAwait);
      // Any body error other than the limit ends the connection silently; the limit is answered
      // 413 below.
      if (body_error && body_error != http::error::body_limit) break;
      too_long = body_error == http::error::body_limit;
    }
    if (too_long) {
      co_await write_last(stream, status_response(kBodyTooLarge, parser.get().version()));
      break;
    }

    Request request = parser.release();
    const bool keep_alive = request.keep_alive();
    Routed routed = co_await handle_request(*routes, request);
    if (std::holds_alternative<OpenEventStream>(routed)) {
      // The event socket takes over the stream with no deadline. The session ends when its run
      // returns, and the shutdown below is skipped because the stream has moved.
      stream.expires_never();
      auto events = std::make_shared<EventSocket>(std::move(stream));
      fanout->add(events);
      co_await events->run(request);
      co_return;
    }
    if (auto* streamed = std::get_if<StreamedAnswer>(&routed)) {
      const bool served = co_await loopback_http::write_streamed(
          stream, std::move(streamed->answer), request.version(), keep_alive);
      // The streamed writer applies keep-alive itself and returns false when the connection cannot
      // go on.
      if (!served) break;
      continue;
    }
    // A held answer's hold lives in routed until this iteration ends, so it outlasts the write.
    auto* held = std::get_if<HeldResponse>(&routed);
    Response& response = held ? held->response : std::get<Response>(routed);
    response.keep_alive(keep_alive);
    stream.expires_after(kIdleTimeout);
    auto [write_error, written] = co_await http::async_write(stream, response, kAwait);
    // need_eof is true for a response that is not keep-alive, so a close asked for by the client
    // ends the loop.
    if (write_error || response.need_eof()) break;
  }
  beast::error_code ignored;
  // Only the sending side is shut down, with errors ignored, so the peer sees the end after the
  // last response.
  stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

}  // namespace olvane::devbridge
