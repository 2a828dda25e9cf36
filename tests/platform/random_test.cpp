#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <set>
#include <string>

namespace olvane::platform {
namespace {

TEST(Random, UuidAndTokenShapes) {
  const std::regex uuid_shape(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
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
  EXPECT_EQ(seen.size(), 128u);
}

TEST(Random, FillRandomFillsLargeBuffers) {
  std::array<std::byte, 4096> first{};
  std::array<std::byte, 4096> second{};
  fill_random(first);
  fill_random(second);
  EXPECT_NE(first, second);
  fill_random(std::span<std::byte>());
}

}  // namespace
}  // namespace olvane::platform
