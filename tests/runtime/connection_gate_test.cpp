/*
 * Tests how ConnectionGate hands each incoming connection a ConnectionPlace or refuses it,
 * evicting older places when limits are reached, and tests the pause schedule of AcceptBackoff.
 * run_steps plays a scripted list of connections through one gate, registers a close callback on
 * each place, then runs the io_context so queued eviction work is delivered, and reports which
 * step indexes were evicted and which refused. The tables vary GateLimits, whose fields here are
 * read as an overall cap, a per-address cap and a count of places kept for a paired peer. They
 * also vary whether each connection is a real loopback socket, so the gate can see bytes that have
 * arrived.
 */
#include "runtime/connection_gate.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace olvane::runtime {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// A connected loopback pair: the server's side, which enters the gate, and
// the peer's, from the loopback address `from`.
struct SocketPair {
  // The peer binds to `from` before connecting, so the remote address the server sees is the peer
  // named by the step; this is why the real-socket table uses 127.0.0.x addresses.
  explicit SocketPair(asio::io_context& io, const std::string& from = "127.0.0.1")
      : server(io), peer(io) {
    // Port 0 lets the system pick a free port; the acceptor goes away once its single connection
    // is accepted.
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    peer.open(tcp::v4());
    peer.bind(tcp::endpoint(asio::ip::make_address(from), 0));
    peer.connect(acceptor.local_endpoint());
    acceptor.accept(server);
  }
  tcp::socket server;
  tcp::socket peer;
};

// Connections entering one gate in turn: each step names its peer, whether
// its request is admitted at once and whether its first bytes arrive before
// the next step, read by the connection's reader (`talks`) or still waiting
// in its socket (`unread`); the result is which of them were closed by an
// eviction and which were refused at the door. With real sockets each
// connection is a loopback socket from its peer's address; without, the
// gate sees addresses only, and nothing arrives.
struct Step {
  std::string peer;
  bool admitted = false;
  bool talks = false;
  bool unread = false;
};

// With kNone the gate gets bare addresses and the shared strand; with kReal it gets the server
// socket itself.
enum class Sockets { kNone, kReal };

struct Outcome {
  std::vector<int> evicted;
  std::vector<int> refused;
};

// `paired`: the peer the gate keeps places for.
Outcome run_steps(GateLimits limits, const std::vector<Step>& steps,
                  const std::optional<std::string>& paired, Sockets sockets) {
  // Steps enter one after another, so an eviction decided at entry can only hit earlier steps;
  // work the gate queues on io is delivered by the run below.
  asio::io_context io;
  const auto strand = asio::make_strand(io);
  ConnectionGate gate(limits);
  std::optional<asio::ip::address> paired_address;
  if (paired) paired_address = asio::ip::make_address(*paired);
  std::vector<ConnectionPlace> places;
  std::vector<std::unique_ptr<SocketPair>> pairs;
  Outcome outcome;
  for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
    const Step& step = steps[index];
    SocketPair* pair = nullptr;
    if (sockets == Sockets::kReal)
      pair = pairs.emplace_back(std::make_unique<SocketPair>(io, step.peer)).get();
    // Both overloads receive the paired address; without a socket the gate learns the peer only
    // from the step's string.
    auto place = pair ? gate.enter(pair->server, paired_address)
                      : gate.enter(asio::ip::make_address(step.peer), strand, paired_address);
    // A refused step records its index and gets no place and no callback.
    if (!place) {
      outcome.refused.push_back(index);
      continue;
    }
    // Registered at once, so an eviction caused by any later step is recorded against this index.
    place->close_with([&outcome, index] { outcome.evicted.push_back(index); });
    // Only the kReal table sets talks or unread, since pair is null otherwise. Writing one byte
    // and waiting until the server side is readable makes sure it has arrived before the next step
    // enters.
    if (step.talks || step.unread) {
      asio::write(pair->peer, asio::buffer("x", 1));
      pair->server.wait(tcp::socket::wait_read);
    }
    // Reading the byte back empties the socket, so this connection has talked rather than holding
    // unread bytes.
    if (step.talks) {
      char first = 0;
      asio::read(pair->server, asio::buffer(&first, 1));
    }
    if (step.admitted) {
      EXPECT_TRUE(place->admit());
    }
    // Kept in places so every connection still holds its spot while later steps enter.
    places.push_back(std::move(*place));
  }
  io.restart();
  // Delivers the work the gate queued during the steps, such as eviction callbacks, once all steps
  // have entered.
  io.run();
  places.clear();  // before the outcome the callbacks write to
  return outcome;
}

// One table row: the gate's limits, the steps, and which of them were
// evicted and refused.
struct GateCase {
  std::string label;
  GateLimits limits;
  std::vector<Step> steps;
  std::vector<int> evicted;
  std::vector<int> refused;
};

void expect_outcomes(std::span<const GateCase> cases,
                     const std::optional<std::string>& paired = std::nullopt,
                     Sockets sockets = Sockets::kNone) {
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = run_steps(c.limits, c.steps, paired, sockets);
    EXPECT_EQ(outcome.evicted, c.evicted);
    EXPECT_EQ(outcome.refused, c.refused);
  }
}

TEST(ConnectionGate, NewcomersTakeThePlacesOfTheOldestUnadmitted) {
  const std::string a = "192.168.1.10", b = "192.168.1.11";
  // Each row gives label, limits, steps, evicted indexes and refused indexes. In the second row
  // four connections from a against a cap of 2 evict steps 0 and 1, the two oldest, as steps 2 and
  // 3 arrive.
  const GateCase cases[] = {
      {"within the cap nobody leaves", {3}, {{a}, {a}, {b}}, {}, {}},
      {"the oldest unadmitted goes first", {2}, {{a}, {a}, {a}, {a}}, {0, 1}, {}},
      {"admitted connections keep their places", {2}, {{a, true}, {a}, {a}, {a}}, {1, 2}, {}},
      {"no place when every one is admitted", {2}, {{a, true}, {b, true}, {a}}, {}, {2}},
      {"one address makes room among its own", {4, 2}, {{b}, {a}, {a}, {a}}, {1}, {}},
      {"one address with only admitted connections is refused",
       {4, 2},
       {{a, true}, {a, true}, {a}, {b}},
       {},
       {2}},
  };
  expect_outcomes(cases);
}

TEST(ConnectionGate, ThePairedPeerHasPlacesThatOthersCanNeitherTakeNorEvict) {
  const std::string phone = "192.168.1.20", a = "192.168.1.10", b = "192.168.1.11";
  // Reuses the default per-address cap, so only the overall cap and the kept count vary.
  const std::size_t any = GateLimits{}.max_per_address;
  // With {2, any, 2}, a and b evict only among themselves and never the phone's step 0, so steps 3
  // and 4 remove steps 1 and 2.
  const GateCase cases[] = {
      {"others make room only among their own",
       {2, any, 2},
       {{phone}, {a}, {b}, {a}, {b}},
       {1, 2},
       {}},
      {"others refused when theirs are admitted", {1, any, 1}, {{phone}, {a, true}, {b}}, {}, {2}},
      {"the phone's address keeps to its places",
       {4, any, 2},
       {{phone}, {phone}, {phone}},
       {0},
       {}},
      {"the phone takes none of the others' places", {1, any, 1}, {{a}, {phone}, {b}}, {0}, {}},
      {"no place when the phone's are admitted", {4, any, 1}, {{phone, true}, {phone}}, {}, {1}},
      {"no places kept without a count", {1, any, 0}, {{phone}, {a}}, {0}, {}},
  };
  expect_outcomes(cases, phone);
}

// Real sockets let the gate tell silent connections from ones that talked or have bytes waiting.
// In the first row step 0 has talked, so step 2 evicts the younger silent step 1 instead of the
// older one.
TEST(ConnectionGate, SilentConnectionsMakeRoomBeforeOnesThatTalk) {
  const std::string phone = "127.0.0.20", a = "127.0.0.10", b = "127.0.0.11";
  const std::size_t any = GateLimits{}.max_per_address;
  const GateCase cases[] = {
      {"a younger silent one goes first", {2}, {{a, false, true}, {a}, {a}}, {1}, {}},
      {"the oldest one that talks when none is silent",
       {2},
       {{a, false, true}, {a, false, true}, {a}},
       {0},
       {}},
      {"one address makes room among its own silent ones",
       {4, 2},
       {{a, false, true}, {b}, {a}, {a}},
       {2},
       {}},
      {"the paired peer's own flood",
       {4, any, 2},
       {{phone, false, true}, {phone}, {phone}, {phone}},
       {1, 2},
       {}},
      {"admitted ones still keep their places",
       {2},
       {{a, true, true}, {a, false, true}, {a}, {a}},
       {1, 2},
       {}},
      {"a caller whose request arrived before its reader woke talks, through a flood that does",
       {3},
       {{b, false, true}, {b, false, true}, {a, false, false, true}, {b, false, true}},
       {0},
       {}},
      {"a silent caller still goes before one whose request arrived",
       {3},
       {{b, false, true}, {a}, {a, false, false, true}, {b, false, true}},
       {1},
       {}},
  };
  expect_outcomes(cases, phone, Sockets::kReal);
}

// With a cap of 1 the second entry evicts the first, whose admit is then refused. After io.run, a
// close callback registered later still fires at once, since the eviction has already happened.
TEST(ConnectionGate, AnEvictedConnectionCannotBeAdmittedAndClosesOnceItListens) {
  asio::io_context io;
  const auto strand = asio::make_strand(io);
  ConnectionGate gate(GateLimits{1});
  auto first = gate.enter(asio::ip::make_address("127.0.0.1"), strand);
  auto second = gate.enter(asio::ip::make_address("127.0.0.1"), strand);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->admit());
  io.run();
  bool closed = false;
  first->close_with([&closed] { closed = true; });
  EXPECT_TRUE(closed);
  EXPECT_TRUE(second->admit());
}

// Each failure doubles the pause from 50 up to a ceiling of 1000, so 800 doubled is held at 1000.
// One success sends the next failure back to 50.
TEST(AcceptBackoff, PausesLongerWhileAcceptsFailAndAfreshAfterOneSucceeds) {
  AcceptBackoff backoff;
  const auto error = boost::system::errc::make_error_code(boost::system::errc::too_many_files_open);
  std::vector<long> pauses;
  for (int i = 0; i < 7; ++i) pauses.push_back(backoff.failed(error).count());
  backoff.succeeded();
  pauses.push_back(backoff.failed(error).count());
  EXPECT_EQ(pauses, (std::vector<long>{50, 100, 200, 400, 800, 1000, 1000, 50}));
}

}  // namespace
}  // namespace olvane::runtime
