/*
 * Checks OverlappedConsumer, which hands pushed pieces to a callback on a thread of its own. push
 * reports whether pieces are still being taken, and finish waits, then returns the first failure
 * the callback gave, or nullopt.
 */
#include "mirtal/overlapped_consumer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace olvane::mirtal {
namespace {

TEST(OverlappedConsumer, ConsumesEveryPieceInOrderOnAThreadOfItsOwn) {
  std::string consumed;
  std::thread::id consumer;
  OverlappedConsumer pieces([&](std::string_view piece) -> std::optional<std::string> {
    consumer = std::this_thread::get_id();
    consumed += piece;
    return std::nullopt;
  });
  std::string sent;
  for (int i = 0; i < 100; ++i) {
    const std::string piece(1 + i % 7, static_cast<char>('a' + i % 26));
    sent += piece;
    ASSERT_TRUE(pieces.push(piece));
  }
  EXPECT_EQ(pieces.finish(), std::nullopt);
  EXPECT_EQ(consumed, sent);
  EXPECT_NE(consumer, std::this_thread::get_id());
}

TEST(OverlappedConsumer, AFailureDropsWhatFollowsAndIsToldAtTheEnd) {
  int calls = 0;
  OverlappedConsumer pieces([&](std::string_view) -> std::optional<std::string> {
    return ++calls == 2 ? std::optional<std::string>("disco lleno") : std::nullopt;
  });
  bool refused = false;
  // push refuses only after the worker has seen the failure, which happens asynchronously, so the
  // loop allows up to 1000 tries.
  for (int i = 0; i < 1000 && !refused; ++i) refused = !pieces.push("x");
  EXPECT_TRUE(refused);
  EXPECT_EQ(pieces.finish(), "disco lleno");
  // Pieces pushed after the failing second call are never consumed.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace olvane::mirtal
