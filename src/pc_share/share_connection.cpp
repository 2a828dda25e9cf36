#include "pc_share/share_connection.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>

namespace olvane::pc_share {
namespace {

namespace asio = boost::asio;
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kWriteChunkBytes = 64 * 1024;

}  // namespace

ShareConnection::ShareConnection(asio::ip::tcp::socket socket, asio::ssl::context& tls,
                                 const ConnectionLimits& limits)
    : stream_(boost::beast::tcp_stream(std::move(socket)), tls),
      limits_(limits),
      head_deadline_(std::chrono::steady_clock::now() + limits.head_timeout) {}

void ShareConnection::arm_deadline() {
  auto& tcp = stream_.next_layer();
  if (!head_read_) {
    tcp.expires_at(head_deadline_);
    return;
  }
  // Moving the deadline cancels the timer's wait, whose completion wakes
  // another thread: a large transfer moves it once per eighth of the idle
  // timeout, not once per TLS record.
  const auto now = std::chrono::steady_clock::now();
  if (idle_armed_ && now - idle_armed_at_ < limits_.idle_timeout / 8) return;
  idle_armed_ = true;
  idle_armed_at_ = now;
  tcp.expires_after(limits_.idle_timeout);
}

runtime::Task<bool> ShareConnection::handshake() {
  arm_deadline();
  auto [error] = co_await stream_.async_handshake(asio::ssl::stream_base::server, kAwait);
  co_return !error;
}

runtime::Task<ShareConnection::LineRead> ShareConnection::read_line(std::string& line) {
  const std::size_t start = line.size();
  for (;;) {
    const bool complete = buffer_.take_line(line);
    if (line.size() - start > kMaxLineBytes) co_return LineRead::kTooLong;
    if (complete) co_return LineRead::kLine;
    arm_deadline();
    const std::span<char> room = buffer_.space();
    auto [error, size] =
        co_await stream_.async_read_some(asio::buffer(room.data(), room.size()), kAwait);
    buffer_.filled(size);
    if (size > 0) continue;
    if (error == asio::error::eof || error == asio::ssl::error::stream_truncated)
      co_return line.size() > start ? LineRead::kLine : LineRead::kEnd;
    co_return LineRead::kFailed;
  }
}

runtime::Task<std::error_code> ShareConnection::read_exact(std::span<char> out,
                                                           std::size_t& count) {
  count = buffer_.take(out);
  while (count < out.size()) {
    arm_deadline();
    auto [error, size] = co_await stream_.async_read_some(
        asio::buffer(out.data() + count, out.size() - count), kAwait);
    count += size;
    if (size > 0) continue;
    if (error == asio::error::eof || error == asio::ssl::error::stream_truncated)
      co_return std::error_code();
    co_return error ? std::error_code(error) : std::make_error_code(std::errc::io_error);
  }
  co_return std::error_code();
}

runtime::Task<std::error_code> ShareConnection::write(std::string_view bytes) {
  while (!bytes.empty()) {
    arm_deadline();
    const std::size_t size = std::min(bytes.size(), kWriteChunkBytes);
    auto [error, written] =
        co_await asio::async_write(stream_, asio::buffer(bytes.data(), size), kAwait);
    if (error) co_return std::error_code(error);
    bytes.remove_prefix(written);
  }
  co_return std::error_code();
}

runtime::Task<void> ShareConnection::close() {
  // Sends close_notify without waiting for the phone's: the reply said
  // "Connection: close" and nothing more is read.
  SSL_set_shutdown(stream_.native_handle(), SSL_RECEIVED_SHUTDOWN);
  stream_.next_layer().expires_after(std::chrono::seconds(1));
  co_await stream_.async_shutdown(kAwait);
  boost::system::error_code ignored;
  stream_.next_layer().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.next_layer().close();
}

}  // namespace olvane::pc_share
