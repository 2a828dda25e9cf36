/*
 * Tests the random helpers. It checks the shapes of uuid_v4 and random_token and that their values
 * never repeat, that fill_random handles a large buffer and an empty span, and that unique_token
 * never repeats across threads.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace olvane::platform {
namespace {

TEST(Random, UuidAndTokenShapes) {
  const std::regex uuid_shape(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  // A token matches two version 4 UUIDs without dashes. In each 32-digit half, the version digit 4
  // sits at index 12 and the variant digit 8, 9, a or b at index 16.
  const std::regex token_shape(
      "[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
  std::set<std::string> seen;
  for (int round = 0; round < 64; ++round) {
    const std::string uuid = uuid_v4();
    const std::string token = random_token();
    EXPECT_TRUE(std::regex_match(uuid, uuid_shape)) << uuid;
    EXPECT_TRUE(std::regex_match(token, token_shape)) << token;
    seen.insert(uuid);
    seen.insert(token);
  }
  // 64 rounds of one UUID and one token give 128 values, and all of them must differ.
  EXPECT_EQ(seen.size(), 128u);
}

TEST(Random, FillRandomFillsLargeBuffers) {
  std::array<std::byte, 4096> first{};
  std::array<std::byte, 4096> second{};
  fill_random(first);
  fill_random(second);
  // Two separate 4096-byte fills must not come out equal.
  EXPECT_NE(first, second);
  // An empty span must be accepted.
  fill_random(std::span<std::byte>());
}

TEST(Random, UniqueTokensNeverRepeatAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kEach = 5000;
  std::vector<std::vector<std::string>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (auto& tokens : drawn)
    threads.emplace_back([&tokens] {
      for (int n = 0; n < kEach; ++n) tokens.push_back(unique_token());
    });
  for (auto& thread : threads) thread.join();
  const std::regex shape("[0-9a-f]{16}");
  std::set<std::string> seen;
  for (const auto& tokens : drawn) {
    for (const auto& token : tokens) {
      EXPECT_TRUE(std::regex_match(token, shape)) << token;
      seen.insert(token);
    }
  }
  // 4 threads times 5000 gives 20000 tokens of 16 hex digits each, and all must be distinct.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace olvane::platform
