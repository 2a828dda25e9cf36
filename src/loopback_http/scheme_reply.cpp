/*
 * Connects scheme responders to Beast HTTP. ask_scheme wraps a callback responder in an awaitable
 * that resumes on the caller's executor. in_memory_response copies status, headers and body into a
 * string-body response. write_streamed sends the header first, then reads the source on the
 * blocking pool into one buffer of at most kStreamPiece bytes. Each piece goes out through a
 * single buffer_body serializer until the declared length has been sent.
 */
#include "loopback_http/scheme_reply.h"

#include <algorithm>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/await.h"

namespace olvane::loopback_http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

using runtime::kAwait;
constexpr std::chrono::seconds kWriteTimeout{30};

// The name is compared case-insensitively, so "content-length" also counts.
bool names_length(const bridge::HeaderList& headers) {
  return std::any_of(headers.begin(), headers.end(), [](const auto& header) {
    return beast::iequals(header.first, "Content-Length");
  });
}

}  // namespace

runtime::Task<bridge::SchemeResponse> ask_scheme(const bridge::SchemeResponders& schemes,
                                                 std::string scheme,
                                                 bridge::SchemeRequest request) {
  // The initiation of the awaitable: `handler` is the completion that resumes the awaiting
  // coroutine with the SchemeResponse.
  auto start = [&schemes](auto handler, std::string scheme, bridge::SchemeRequest request) {
    using Handler = decltype(handler);
    // The responder may answer from any thread; the caller resumes on its own
    // executor, which is kept busy until then.
    auto executor = asio::prefer(asio::get_associated_executor(handler),
                                 asio::execution::outstanding_work.tracked);
    // The callback holds the handler through a shared pointer, so the callback can be copied while
    // the handler itself is moved out only once, when the post runs.
    auto waiting = std::make_shared<std::optional<Handler>>(std::move(handler));
    schemes.handle(scheme, std::move(request), [waiting, executor](bridge::SchemeResponse answer) {
      // Posting to the tracked executor resumes the coroutine on its own executor, whichever
      // thread the responder answered from.
      asio::post(executor, [waiting, answer = std::move(answer)]() mutable {
        Handler resume = std::move(**waiting);
        waiting->reset();
        std::move(resume)(std::move(answer));
      });
    });
  };
  // async_initiate with use_awaitable turns `start` into an awaitable whose result is the answer
  // passed to the handler.
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&,
                                          void(bridge::SchemeResponse)>(
      std::move(start), asio::use_awaitable, std::move(scheme), std::move(request));
}

http::response<http::string_body> in_memory_response(bridge::SchemeResponse answer,
                                                     unsigned version) {
  // The numeric status is cast directly, so a code Beast does not name still passes through.
  http::response<http::string_body> response{static_cast<http::status>(answer.status), version};
  const bool has_length = names_length(answer.headers);
  for (auto& [name, value] : answer.headers) response.insert(name, value);
  response.body() = std::move(answer.body);
  // prepare_payload sets Content-Length from the body size. It is skipped when the answer names
  // its own length, as a HEAD answer with an empty body does.
  if (!has_length) response.prepare_payload();
  return response;
}

runtime::Task<bool> write_streamed(beast::tcp_stream& stream, bridge::SchemeResponse answer,
                                   unsigned version, bool keep_alive) {
  // Precondition: answer.stream is set; it is dereferenced without a check.
  bridge::StreamedBody body = std::move(*answer.stream);
  http::response<http::buffer_body> response{static_cast<http::status>(answer.status), version};
  for (auto& [name, value] : answer.headers) response.insert(name, value);
  if (!names_length(answer.headers)) response.content_length(body.length);
  response.keep_alive(keep_alive);
  std::uint64_t left = body.length;
  response.body().data = nullptr;
  response.body().size = 0;
  // With no data and `more` set, the serializer can emit only the header until the first piece is
  // supplied.
  response.body().more = left > 0;
  http::response_serializer<http::buffer_body> serializer{response};
  stream.expires_after(kWriteTimeout);
  // An empty body goes out in a single write of the header with nothing after it.
  if (left == 0) {
    auto [error, written] = co_await http::async_write(stream, serializer, kAwait);
    // need_eof is true when the response does not keep the connection alive, so false tells the
    // caller to close.
    co_return !error && !response.need_eof();
  }
  auto [header_error, header_size] = co_await http::async_write_header(stream, serializer, kAwait);
  if (header_error) co_return false;

  // The buffer is sized min(left, 256 KiB): a 10 KB source allocates 10 KB, while a 1 GB source
  // reuses one 256 KiB buffer.
  std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(left, kStreamPiece)));
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    auto read_piece = [&] { return body.read(piece.data(), want); };
    const OsResult<std::size_t> got = co_await runtime::run_blocking(read_piece);
    // A zero read means the source ended before its declared length; a read larger than requested
    // cannot be trusted. Either way the header is already out, so the connection must close.
    if (!got || *got == 0 || *got > want) co_return false;
    left -= *got;
    response.body().data = piece.data();
    response.body().size = *got;
    response.body().more = left > 0;
    stream.expires_after(kWriteTimeout);
    auto [error, written] = co_await http::async_write(stream, serializer, kAwait);
    // need_buffer is the serializer's signal that it consumed this piece and expects another while
    // `more` is set; it is not a failure.
    if (error && error != http::error::need_buffer) co_return false;
  }
  // After the last piece `more` is false, so a complete write leaves the serializer done.
  co_return serializer.is_done() && !response.need_eof();
}

}  // namespace olvane::loopback_http
