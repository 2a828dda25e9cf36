/*
 * Tests the two loopback request checks: whether a Host authority names this server's port, and
 * whether a presented secret equals the expected one.
 */
#include "loopback_http/access_checks.h"

#include <gtest/gtest.h>

#include <string_view>

namespace olvane::loopback_http {
namespace {

TEST(LoopbackAccessChecks, OwnAuthorityNamesThisServerOnly) {
  struct Case {
    std::string_view authority;
    bool own;
  };
  const Case cases[] = {
      {"127.0.0.1:4100", true},
      {"localhost:4100", true},
      {"LocalHost:4100", true},
      {"127.0.0.1:4101", false},
      {"127.0.0.1:41000", false},
      {"127.0.0.1", false},
      {"evil.example:4100", false},
      {"localhost.evil.example:4100", false},
      {"x127.0.0.1:4100", false},
      {"127.0.0.1:4100 ", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authority);
    EXPECT_EQ(is_own_authority(c.authority, 4100), c.own);
  }
}

TEST(LoopbackAccessChecks, SameSecretWantsEveryByte) {
  struct Case {
    std::string_view presented;
    bool same;
  };
  // Only the identical string is equal. A letter in a different case, or a value one character
  // shorter or longer, fails.
  const Case cases[] = {
      {"0123456789abcdef", true},
      {"0123456789abcdeF", false},
      {"0123456789abcde", false},
      {"0123456789abcdef0", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presented);
    EXPECT_EQ(same_secret(c.presented, "0123456789abcdef"), c.same);
  }
}

}  // namespace
}  // namespace olvane::loopback_http
