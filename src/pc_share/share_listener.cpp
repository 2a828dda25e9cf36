#include "pc_share/share_listener.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <variant>

#include "pc_share/share_session.h"
#include "runtime/await.h"
#include "runtime/connection_gate.h"

namespace olvane::pc_share {
namespace {

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using asio::ip::tcp;

using runtime::kAwait;
constexpr std::chrono::milliseconds kAcceptStopCheck{500};
constexpr int kAcceptsPerWake = 64;

bool is_current(const PcShareServer& server, std::uint64_t generation) {
  return server.running->load() && server.stop_generation->load() == generation;
}

}  // namespace

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

runtime::Task<void> run_pc_share_listener(tcp::acceptor listener,
                                          std::shared_ptr<asio::ssl::context> tls,
                                          PcShareServer server, bridge::AppHandle app,
                                          std::uint64_t generation) {
  const auto connections = app.runtime().executor();
  runtime::ConnectionGate gate({.max_connections = server.limits->max_connections,
                                .max_per_address = server.limits->max_per_address,
                                .paired_places = server.limits->max_per_address});
  runtime::AcceptBackoff backoff;
  asio::steady_timer timer(listener.get_executor());
  boost::system::error_code error;
  listener.non_blocking(true, error);
  while (is_current(server, generation)) {
    // Waiting for readiness rather than for the accept itself: a timer that
    // wins the race then never drops a connection already taken.
    timer.expires_after(kAcceptStopCheck);
    auto outcome = co_await (listener.async_wait(tcp::acceptor::wait_read, kAwait) ||
                             timer.async_wait(kAwait));
    if (outcome.index() == 1) continue;  // no one came: check again
    // Takes the connections already waiting before it waits again, a bounded
    // number so that a stop is still seen under a flood.
    for (int taken = 0; taken < kAcceptsPerWake; ++taken) {
      tcp::socket socket = listener.accept(asio::make_strand(connections), error);
      if (error == asio::error::would_block || error == asio::error::try_again) break;
      if (error) {
        timer.expires_after(backoff.failed(error));
        co_await timer.async_wait(kAwait);
        break;
      }
      backoff.succeeded();
      auto place = gate.enter(socket, server.phone_address_copy());
      if (!place) continue;
      const auto executor = socket.get_executor();
      runtime::spawn_detached(
          executor, serve_connection(std::move(socket), std::move(*place), tls, server, app));
    }
  }
  listener.close(error);
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
