/*
 * Keeps a loopback acceptor on its own strand inside a Shared block that the accept loop and the
 * posted close both hold alive. listen binds before anything runs so the bound port is known, and
 * serve attaches the fanout and starts the loop. stop detaches and closes the acceptor on its
 * strand, so the pending accept fails with operation_aborted and the loop ends. Each accepted
 * socket gets its own strand, a place from the gate and a detached session.
 */
#include "devbridge/listener.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>

#include "devbridge/session.h"
#include "runtime/connection_gate.h"

namespace olvane::devbridge {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Open connections at once: the page's and the tests' browsers keep a few
// each.
constexpr std::size_t kMaxConnections = 512;

}  // namespace

// Everything the accept loop touches; the loop holds it alive.
struct Server::Shared {
  explicit Shared(asio::io_context& io) : io(io), acceptor(asio::make_strand(io)) {}

  asio::io_context& io;
  tcp::acceptor acceptor;  // on its strand
  std::shared_ptr<EventFanout> fanout = std::make_shared<EventFanout>();
};

runtime::Task<void> Server::accept_loop(std::shared_ptr<Shared> shared,
                                        std::shared_ptr<Routes> routes) {
  tcp::acceptor& acceptor = shared->acceptor;
  runtime::ConnectionGate gate({.max_connections = kMaxConnections});
  runtime::AcceptBackoff backoff("olvane-devbridge");
  while (acceptor.is_open()) {
    tcp::socket socket(asio::make_strand(shared->io));
    auto [error] = co_await acceptor.async_accept(socket, asio::as_tuple(asio::use_awaitable));
    if (error == asio::error::operation_aborted) break;
    if (error) {
      // Other accept errors pause for a delay the backoff chooses and then retry; a success below
      // resets it.
      asio::steady_timer pause(acceptor.get_executor(), backoff.failed(error));
      co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
      continue;
    }
    backoff.succeeded();
    auto place = gate.enter(socket);
    // An empty place means the gate turned this newcomer away; the socket closes as it leaves
    // scope.
    if (!place) continue;
    // Answers go out whole at once; waiting to coalesce them only adds a
    // delayed-acknowledgement stall to each command's round trip.
    socket.set_option(tcp::no_delay(true), error);
    const auto executor = socket.get_executor();
    runtime::spawn_detached(
        executor, run_session(std::move(socket), std::move(*place), routes, shared->fanout));
  }
}

OsResult<std::unique_ptr<Server>> Server::listen(runtime::Runtime& runtime, std::uint16_t port) {
  auto shared = std::make_shared<Shared>(runtime.io());
  tcp::acceptor& acceptor = shared->acceptor;
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  boost::system::error_code error;
  acceptor.open(endpoint.protocol(), error);
  // reuse_address lets a fixed port be bound again while earlier connections linger in TIME_WAIT.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) return tl::unexpected(std::error_code(error));
  // With port 0 the system picks a port; local_endpoint reports the one it chose.
  const std::uint16_t bound = acceptor.local_endpoint().port();
  return std::unique_ptr<Server>(new Server(std::move(shared), bound));
}

Server::Server(std::shared_ptr<Shared> shared, std::uint16_t port)
    : shared_(std::move(shared)), port_(port) {}

Server::~Server() { stop(); }

void Server::serve(std::shared_ptr<Routes> routes, bridge::EventHub& events) {
  shared_->fanout->attach(events);
  runtime::spawn_detached(shared_->acceptor.get_executor(),
                          accept_loop(shared_, std::move(routes)));
}

void Server::stop() {
  shared_->fanout->detach();
  // Posted to the acceptor's strand, where the loop uses it. The lambda's copy of shared keeps the
  // acceptor alive even if the Server is destroyed first.
  asio::post(shared_->acceptor.get_executor(), [shared = shared_] {
    boost::system::error_code ignored;
    shared->acceptor.close(ignored);
  });
}

}  // namespace olvane::devbridge
