// One accepted connection of the share: the TLS stream over TCP, the one read
// buffer of the head and the body, and its deadlines. The handshake and the
// head share one deadline from the accept; after it, each read or write may
// wait at most the idle timeout for progress (give or take an eighth of it).
// A timed-out operation closes the socket and fails, and so does every
// operation once the connection lost its place to a newcomer (see
// runtime/connection_gate.h).
//
// Used by one connection task at a time.
#pragma once

#include <atomic>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>

#include "pc_share/pc_share_server.h"
#include "pc_share/share_request.h"
#include "runtime/connection_gate.h"
#include "runtime/read_ahead_stream.h"
#include "runtime/runtime.h"

namespace olvane::pc_share {

using TlsStream = boost::asio::ssl::stream<runtime::ReadAheadStream<boost::beast::tcp_stream>>;

class ShareConnection {
 public:
  // When a body transfer last made progress; written by the transfer, read
  // by its watchdog on any thread.
  class ProgressClock {
   public:
    ProgressClock() { touch(); }
    void touch() { at_.store(std::chrono::steady_clock::now().time_since_epoch().count()); }
    [[nodiscard]] std::chrono::steady_clock::duration idle_for() const {
      return std::chrono::steady_clock::now().time_since_epoch() -
             std::chrono::steady_clock::duration(at_.load());
    }

   private:
    std::atomic<std::chrono::steady_clock::rep> at_;
  };

  // On the socket's strand.
  ShareConnection(boost::asio::ip::tcp::socket socket, runtime::ConnectionPlace place,
                  boost::asio::ssl::context& tls, const ConnectionLimits& limits);
  ShareConnection(const ShareConnection&) = delete;
  ShareConnection& operator=(const ShareConnection&) = delete;

  // The TLS handshake, within the head's deadline.
  runtime::Task<bool> handshake();

  enum class LineRead { kLine, kEnd, kTooLong, kFailed };
  // Appends one line, up to and including its "\n" or the end of the stream,
  // to `line` (kEnd when the stream ended before any byte); within the head's
  // deadline; a line past 16 KiB fails with kTooLong.
  runtime::Task<LineRead> read_line(std::string& line);
  // The head is read: from now on the idle timeout applies.
  void head_done() { head_read_ = true; }
  // The request carries the session token: the connection keeps its place.
  // False when it lost it already; the connection is closing.
  [[nodiscard]] bool admit() { return place_.admit(); }

  // Fills `out` with body bytes, buffered ones first, noting each step on
  // `progress`; the count read (fewer only at the end of the stream), or the
  // error. No deadline of its own: the caller runs the body's reads under
  // watch().
  runtime::Task<std::error_code> read_exact(std::span<char> out, std::size_t& count,
                                            ProgressClock& progress);
  // Runs `receive` on a thread of its own while the connection's task waits.
  // The socket is out of the executor's reach meanwhile, so the segments of a
  // large body wake no worker; `receive` reads with read_exact_waiting.
  template <class F>
  runtime::Task<std::invoke_result_t<F&>> on_receiving_thread(F& receive);
  // Fills `out` with body bytes on that thread, buffered ones first, noting
  // each step on `progress`, and waits on the socket itself; the count read
  // is fewer only at the end of the stream. Fails with timed_out() once
  // `progress` stood still for the idle timeout, and with
  // operation_canceled once `stop` is asked.
  std::error_code read_exact_waiting(std::span<char> out, std::size_t& count,
                                     ProgressClock& progress, const std::stop_token& stop);
  // `transfer`, or none once `progress` stood still for the idle timeout;
  // the socket is then closed, which ends every read and write on it. One
  // watch may cover the many reads of a body.
  template <class T>
  runtime::Task<std::optional<T>> watch(runtime::Task<T> transfer, const ProgressClock& progress);
  // The error of a transfer that a watch ended.
  [[nodiscard]] static std::error_code timed_out();
  // Writes all of `bytes`.
  runtime::Task<std::error_code> write(std::string_view bytes);
  // Ends the TLS session and the sending side, so the phone sees the end.
  runtime::Task<void> close();

  TlsStream& stream() { return stream_; }

 private:
  using Transferred = std::tuple<boost::system::error_code, std::size_t>;

  boost::beast::tcp_stream& tcp() { return stream_.next_layer().next_layer(); }
  // Reads what has arrived into `out` past `count`, record after record,
  // noting each step on `progress`: would_block once nothing more has, no
  // error once `out` is full or the stream ended, else the read's error.
  boost::system::error_code read_arrived(std::span<char> out, std::size_t& count,
                                         ProgressClock& progress);
  // Hands the socket's descriptor to a socket of `executor`'s context; the
  // socket stays where it was when that fails.
  void move_socket_to(const boost::asio::any_io_executor& executor);
  static boost::asio::any_io_executor unwatched_executor();
  void arm_deadline();
  // The socket's own deadline gives way to a watch, or to the idle count of
  // a receiving thread.
  void begin_watch();
  // `transfer`, or a timed_out error once `progress` stood still for the
  // idle timeout.
  runtime::Task<Transferred> watched(runtime::Task<Transferred> transfer,
                                     const ProgressClock& progress);
  // Closes the socket once `progress` stood still for the idle timeout;
  // ends when cancelled.
  runtime::Task<void> watch_progress(const ProgressClock& progress);

  TlsStream stream_;
  ConnectionLimits limits_;
  std::chrono::steady_clock::time_point head_deadline_;
  bool head_read_ = false;
  bool idle_armed_ = false;
  std::chrono::steady_clock::time_point idle_armed_at_;
  ReadBuffer buffer_;
  // Last: leaves before the stream it closes on an eviction goes.
  runtime::ConnectionPlace place_;
};

template <class F>
runtime::Task<std::invoke_result_t<F&>> ShareConnection::on_receiving_thread(F& receive) {
  begin_watch();
  const auto own = tcp().socket().get_executor();
  move_socket_to(unwatched_executor());
  auto result = co_await runtime::run_on_own_thread([&] { return receive(); });
  move_socket_to(own);
  co_return result;
}

template <class T>
runtime::Task<std::optional<T>> ShareConnection::watch(runtime::Task<T> transfer,
                                                       const ProgressClock& progress) {
  using namespace boost::asio::experimental::awaitable_operators;
  begin_watch();
  auto done = co_await (std::move(transfer) || watch_progress(progress));
  if (done.index() == 1) co_return std::nullopt;
  co_return std::move(std::get<0>(done));
}

}  // namespace olvane::pc_share
