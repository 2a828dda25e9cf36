#include "pc_share/share_connection.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/write.hpp>
#include <tuple>

#include "platform/socket_ready.h"
#include "runtime/await.h"

namespace olvane::pc_share {
namespace {

namespace asio = boost::asio;
using runtime::kAwait;
// The most one step of a composed read or write hands the TLS stream.
constexpr std::size_t kStepBytes = 64 * 1024;
// What one receive of the socket may bring in.
constexpr std::size_t kReceiveAheadBytes = 256 * 1024;
// How often a read on a receiving thread looks for a stop while the phone
// sends nothing.
constexpr std::chrono::milliseconds kStopCheck{250};

// The completion condition of a watched transfer: notes each step's
// progress.
auto progress_step(ShareConnection::ProgressClock& progress) {
  return [&progress](const boost::system::error_code& error, std::size_t) -> std::size_t {
    if (error) return 0;
    progress.touch();
    return kStepBytes;
  };
}

// The phone's end of the stream, with or without its TLS close.
bool stream_ended(const boost::system::error_code& error) {
  return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

}  // namespace

ShareConnection::ShareConnection(asio::ip::tcp::socket socket, runtime::ConnectionPlace place,
                                 asio::ssl::context& tls, const ConnectionLimits& limits)
    : stream_(runtime::ReadAheadStream<boost::beast::tcp_stream>(
                  boost::beast::tcp_stream(std::move(socket)), kReceiveAheadBytes),
              tls),
      limits_(limits),
      head_deadline_(std::chrono::steady_clock::now() + limits.head_timeout),
      place_(std::move(place)) {
  place_.close_with([this] { tcp().close(); });
}

void ShareConnection::arm_deadline() {
  if (!head_read_) {
    tcp().expires_at(head_deadline_);
    return;
  }
  // Moving the deadline cancels the timer's wait, whose completion wakes
  // another thread: a large transfer moves it once per eighth of the idle
  // timeout, not once per TLS record.
  const auto now = std::chrono::steady_clock::now();
  if (idle_armed_ && now - idle_armed_at_ < limits_.idle_timeout / 8) return;
  idle_armed_ = true;
  idle_armed_at_ = now;
  tcp().expires_after(limits_.idle_timeout);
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
    if (stream_ended(error)) co_return line.size() > start ? LineRead::kLine : LineRead::kEnd;
    co_return LineRead::kFailed;
  }
}

boost::system::error_code ShareConnection::read_arrived(std::span<char> out, std::size_t& count,
                                                        ProgressClock& progress) {
  while (count < out.size()) {
    boost::system::error_code error;
    const std::size_t size =
        stream_.read_some(asio::buffer(out.data() + count, out.size() - count), error);
    count += size;
    if (size > 0) progress.touch();
    if (stream_ended(error)) break;
    if (error) return error;
  }
  return {};
}

runtime::Task<std::error_code> ShareConnection::read_exact(std::span<char> out, std::size_t& count,
                                                           ProgressClock& progress) {
  count = buffer_.take(out);
  for (;;) {
    auto error = read_arrived(out, count, progress);
    if (error != asio::error::would_block) co_return std::error_code(error);
    // Only an empty socket costs a wait through the executor.
    std::size_t size = 0;
    std::tie(error, size) = co_await stream_.async_read_some(
        asio::buffer(out.data() + count, out.size() - count), kAwait);
    count += size;
    if (size > 0) progress.touch();
    if (stream_ended(error)) co_return std::error_code();
    if (error) co_return std::error_code(error);
  }
}

std::error_code ShareConnection::read_exact_waiting(std::span<char> out, std::size_t& count,
                                                    ProgressClock& progress,
                                                    const std::stop_token& stop) {
  count = buffer_.take(out);
  for (;;) {
    const auto error = read_arrived(out, count, progress);
    if (error != asio::error::would_block) return std::error_code(error);
    const auto idle = progress.idle_for();
    if (idle >= limits_.idle_timeout) return timed_out();
    if (stop.stop_requested()) return std::make_error_code(std::errc::operation_canceled);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limits_.idle_timeout - idle);
    (void)platform::socket_ready_within(tcp().socket().native_handle(),
                                        platform::SocketDirection::kRead,
                                        std::min(left, kStopCheck));
  }
}

asio::any_io_executor ShareConnection::unwatched_executor() {
  // A context that no thread runs: its sockets serve synchronous reads and
  // writes, and what arrives on them wakes no one.
  static asio::io_context unwatched;
  return unwatched.get_executor();
}

void ShareConnection::move_socket_to(const asio::any_io_executor& executor) {
  auto& socket = tcp().socket();
  boost::system::error_code error;
  const auto protocol = socket.local_endpoint(error).protocol();
  if (error) return;
  const auto descriptor = socket.release(error);
  if (error) return;
  asio::ip::tcp::socket moved(executor);
  moved.assign(protocol, descriptor, error);
  if (error) {
    socket.assign(protocol, descriptor, error);
    return;
  }
  socket = std::move(moved);
}

runtime::Task<std::error_code> ShareConnection::write(std::string_view bytes) {
  if (bytes.empty()) co_return std::error_code();
  ProgressClock progress;
  const auto [error, size] =
      co_await watched(asio::async_write(stream_, asio::buffer(bytes.data(), bytes.size()),
                                         progress_step(progress), kAwait),
                       progress);
  co_return std::error_code(error);
}

void ShareConnection::begin_watch() {
  // The watchdog keeps the idle deadline of a body transfer: the TCP
  // stream's own timer would be started and cancelled around every TLS
  // record, each cancellation waking another worker.
  tcp().expires_never();
  idle_armed_ = false;
}

runtime::Task<ShareConnection::Transferred> ShareConnection::watched(
    runtime::Task<Transferred> transfer, const ProgressClock& progress) {
  // The transfer is one composed operation, whose steps run as
  // continuations on one thread.
  auto done = co_await watch(std::move(transfer), progress);
  co_return done.value_or(Transferred{asio::error::timed_out, 0});
}

std::error_code ShareConnection::timed_out() {
  return std::error_code(boost::system::error_code(asio::error::timed_out));
}

runtime::Task<void> ShareConnection::watch_progress(const ProgressClock& progress) {
  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    timer.expires_after(limits_.idle_timeout / 8);
    const auto [cancelled] = co_await timer.async_wait(kAwait);
    if (cancelled) co_return;
    if (progress.idle_for() >= limits_.idle_timeout) {
      // Ends the transfer that made no progress: it fails at once.
      tcp().close();
      co_return;
    }
  }
}

runtime::Task<void> ShareConnection::close() {
  // Sends close_notify without waiting for the phone's: the reply said
  // "Connection: close" and nothing more is read.
  SSL_set_shutdown(stream_.native_handle(), SSL_RECEIVED_SHUTDOWN);
  tcp().expires_after(std::chrono::seconds(1));
  co_await stream_.async_shutdown(kAwait);
  boost::system::error_code ignored;
  tcp().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  tcp().close();
}

}  // namespace olvane::pc_share
