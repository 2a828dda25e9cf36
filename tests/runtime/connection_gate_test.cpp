#include "runtime/connection_gate.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <optional>
#include <string>
#include <vector>

namespace olvane::runtime {
namespace {

namespace asio = boost::asio;

// Connections entering one gate in turn: each step names its peer and
// whether its request is admitted at once; the result is which of them were
// closed by an eviction and which were refused at the door.
struct Step {
  std::string peer;
  bool admitted = false;
};

struct Outcome {
  std::vector<int> evicted;
  std::vector<int> refused;
};

// `paired`: the peer the gate keeps places for.
Outcome run_steps(GateLimits limits, const std::vector<Step>& steps,
                  const std::optional<std::string>& paired = std::nullopt) {
  asio::io_context io;
  const auto strand = asio::make_strand(io);
  ConnectionGate gate(limits);
  std::optional<asio::ip::address> paired_address;
  if (paired) paired_address = asio::ip::make_address(*paired);
  std::vector<ConnectionPlace> places;
  Outcome outcome;
  for (int index = 0; index < static_cast<int>(steps.size()); ++index) {
    auto place = gate.enter(asio::ip::make_address(steps[index].peer), strand, paired_address);
    if (!place) {
      outcome.refused.push_back(index);
      continue;
    }
    place->close_with([&outcome, index] { outcome.evicted.push_back(index); });
    if (steps[index].admitted) {
      EXPECT_TRUE(place->admit());
    }
    places.push_back(std::move(*place));
  }
  io.run();
  places.clear();  // before the outcome the callbacks write to
  return outcome;
}

TEST(ConnectionGate, NewcomersTakeThePlacesOfTheOldestUnadmitted) {
  const std::string a = "192.168.1.10", b = "192.168.1.11";
  struct Case {
    std::string label;
    GateLimits limits;
    std::vector<Step> steps;
    std::vector<int> evicted;
    std::vector<int> refused;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = run_steps(c.limits, c.steps);
    EXPECT_EQ(outcome.evicted, c.evicted);
    EXPECT_EQ(outcome.refused, c.refused);
  }
}

TEST(ConnectionGate, ThePairedPeerHasPlacesThatOthersCanNeitherTakeNorEvict) {
  const std::string phone = "192.168.1.20", a = "192.168.1.10", b = "192.168.1.11";
  const std::size_t any = GateLimits{}.max_per_address;
  struct Case {
    std::string label;
    GateLimits limits;
    std::vector<Step> steps;
    std::vector<int> evicted;
    std::vector<int> refused;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outcome outcome = run_steps(c.limits, c.steps, phone);
    EXPECT_EQ(outcome.evicted, c.evicted);
    EXPECT_EQ(outcome.refused, c.refused);
  }
}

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
