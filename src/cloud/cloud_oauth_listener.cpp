/*
 * Runs the loopback side of a browser sign-in. bind opens a listening socket on 127.0.0.1.
 * wait_for_callback then moves onto the listener's strand, arms one timer and starts an accept
 * loop that spawns a reader for each connection. The first reader to hold a complete request, an
 * accept error, or the timer's own expiry ends the wait. After that the acceptor and every other
 * socket are closed, the request is parsed, and only the winning socket gets a page. All shared
 * state lives in Shared and is used by coroutines on that strand.
 */
#include "cloud/cloud_oauth_listener.h"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <optional>
#include <vector>

#include "platform/error_text.h"
#include "runtime/await.h"

namespace olvane::cloud {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {
using runtime::kAwait;
// The longest the answer page's write may take; after that the socket is cancelled, so a browser
// that stops reading cannot keep answer pending.
constexpr std::chrono::seconds kReplyLimit{10};
}  // namespace

// Everything runs on one strand: the acceptor, the connections' reads and
// the timer that both the time limit and the first request end.
struct OAuthListener::Shared {
  explicit Shared(asio::strand<asio::any_io_executor> on) : strand(on), acceptor(on), timer(on) {}

  asio::strand<asio::any_io_executor> strand;
  tcp::acceptor acceptor;
  asio::steady_timer timer;
  // Every accepted socket, kept so close_all can close those still being read; close_all leaves
  // winner open for the answer.
  std::vector<std::shared_ptr<tcp::socket>> open;
  std::shared_ptr<tcp::socket> winner;
  std::string request;
  std::optional<std::string> accept_failure;
  // Set before anything is closed or cancelled. A coroutine resumed with an aborted operation
  // checks it and returns without touching the other state.
  bool finished = false;

  // Cancelling the timer is what wakes wait_on_strand, and finished tells it that this wake is not
  // a timeout.
  void finish() {
    finished = true;
    timer.cancel();
  }

  void close_all() {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    for (const auto& socket : open)
      if (socket != winner) socket->close(ignored);
    open.clear();
  }
};

namespace {

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<void> read_connection(std::shared_ptr<OAuthListener::Shared> shared,
                                    std::shared_ptr<tcp::socket> socket) {
  std::string received;
  std::array<char, 2048> chunk;
  for (;;) {
    // room shrinks as received grows, so the bytes kept from one connection never pass
    // kCallbackReadBytes.
    const std::size_t room = std::min(chunk.size(), kCallbackReadBytes - received.size());
    auto [error, size] = co_await socket->async_read_some(asio::buffer(chunk.data(), room), kAwait);
    // The wait already ended, because another connection won, an accept failed, or time ran out,
    // so these bytes are dropped.
    if (shared->finished) co_return;
    received.append(chunk.data(), size);
    // The error flag lets callback_arrived accept a request whose sender closed the connection. A
    // connection that errors without a usable request is closed unanswered, and the wait goes on.
    if (callback_arrived(received, static_cast<bool>(error))) break;
    if (error) {
      boost::system::error_code ignored;
      socket->close(ignored);
      co_return;
    }
  }
  // This connection won: wait_on_strand takes its socket and bytes, and finish wakes it.
  shared->winner = socket;
  shared->request = std::move(received);
  shared->finish();
}

runtime::Task<void> accept_connections(std::shared_ptr<OAuthListener::Shared> shared) {
  for (;;) {
    auto socket = std::make_shared<tcp::socket>(shared->strand);
    auto [error] = co_await shared->acceptor.async_accept(*socket, kAwait);
    if (shared->finished) co_return;
    if (error) {
      // One accept error ends the whole wait; wait_on_strand reports it through accept_failure.
      shared->accept_failure = platform::system_error_message(error);
      shared->finish();
      co_return;
    }
    shared->open.push_back(socket);
    // Each connection is read in its own task on the strand, so an idle connection opened first
    // does not hold back a later one that carries the callback.
    runtime::spawn_detached(shared->strand, read_connection(shared, socket));
  }
}

runtime::Task<void> answer(tcp::socket& socket, bool succeeded) {
  // If this timer fires before the write is done, it cancels the socket, and the stalled write
  // then completes with an error.
  asio::steady_timer limit(socket.get_executor(), kReplyLimit);
  limit.async_wait([&socket](const boost::system::error_code& error) {
    boost::system::error_code ignored;
    if (!error) socket.cancel(ignored);
  });
  const std::string response = callback_response(succeeded);
  co_await asio::async_write(socket, asio::buffer(response), kAwait);
  limit.cancel();
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  socket.close(ignored);
}

runtime::Task<Result<CallbackQuery>> wait_on_strand(std::shared_ptr<OAuthListener::Shared> shared,
                                                    std::chrono::milliseconds limit,
                                                    std::string state) {
  // The timer is armed before the accept loop starts, so even the first connection's finish has a
  // wait to cancel.
  shared->timer.expires_after(limit);
  runtime::spawn_detached(shared->strand, accept_connections(shared));
  co_await shared->timer.async_wait(kAwait);
  // finished is still false here only when the timer expired by itself, since finish sets it
  // before cancelling.
  const bool timed_out = !shared->finished;
  shared->finished = true;
  // finished is set first, so the reads and the accept woken by these closes return at once.
  shared->close_all();
  if (timed_out) co_return fail("Tiempo de espera agotado al autenticar en el navegador");
  if (shared->accept_failure)
    co_return fail("Error recibiendo callback OAuth: " + *shared->accept_failure);
  const std::shared_ptr<tcp::socket> socket = std::exchange(shared->winner, nullptr);
  Result<CallbackQuery> query = read_callback(shared->request);
  // A request that cannot be parsed gets no page: its socket is closed and the parse failure is
  // returned.
  if (!query) {
    boost::system::error_code ignored;
    socket->close(ignored);
    co_return query;
  }
  // The page shows success only if callback_succeeded accepts the query against state. The query
  // itself is returned in either case.
  co_await answer(*socket, callback_succeeded(*query, state));
  co_return query;
}
#pragma GCC diagnostic pop

}  // namespace

Result<OAuthListener> OAuthListener::bind(const asio::any_io_executor& executor,
                                          std::uint16_t port) {
  auto shared = std::make_shared<Shared>(asio::make_strand(executor));
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  boost::system::error_code error;
  shared->acceptor.open(endpoint.protocol(), error);
  // Each step runs only while error is clear, so error holds the first failure and its message
  // names the failing step's cause.
  if (!error) shared->acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) shared->acceptor.bind(endpoint, error);
  if (!error) shared->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error)
    return fail("No se pudo abrir puerto local " + std::to_string(port) +
                " para OAuth: " + platform::system_error_message(error));
  return OAuthListener(std::move(shared));
}

runtime::Task<Result<CallbackQuery>> OAuthListener::wait_for_callback(
    std::chrono::milliseconds limit, std::string state) {
  // co_spawn runs the whole wait on the listener's strand, so callers may await this from any
  // executor.
  co_return co_await asio::co_spawn(
      shared_->strand, wait_on_strand(shared_, limit, std::move(state)), asio::use_awaitable);
}

}  // namespace olvane::cloud
