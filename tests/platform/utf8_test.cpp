/*
 * Checks that sanitize_utf8 replaces each maximal invalid subpart with one U+FFFD (kFffd). It also
 * checks that is_valid_utf8 agrees with the sanitizer: an input counts as valid exactly when
 * sanitizing leaves it unchanged, and every sanitized output must be valid.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace olvane::platform {
namespace {

constexpr std::string_view kFffd = "\xEF\xBF\xBD";

std::string times(std::string_view text, int count) {
  std::string out;
  for (int index = 0; index < count; ++index) out += text;
  return out;
}

TEST(Utf8, SanitizeReplacesEachMaximalSubpart) {
  struct Case {
    std::string_view name;
    std::string input;
    std::string output;
  };
  const std::string f = std::string(kFffd);
  // A truncated sequence gets one replacement in all. Surrogates, overlong forms and values above
  // U+10FFFF get one replacement per byte, as the three- and four-byte rows show. NUL is valid and
  // is kept.
  const Case cases[] = {
      {"ascii", "plain.txt", "plain.txt"},
      {"valid multibyte", "ñandú €𝄞", "ñandú €𝄞"},
      {"empty", "", ""},
      {"lone continuation", "a\x80z", "a" + f + "z"},
      {"lone lead byte", "a\xC3", "a" + f},
      {"truncated four-byte", "a\xF0\x9F\x98z", "a" + f + "z"},
      {"truncated then valid",
       "\xE2\x82"
       "\xE2\x82\xAC",
       f + "\xE2\x82\xAC"},
      {"surrogate", "\xED\xA0\x80", times(kFffd, 3)},
      {"overlong slash", "\xC0\xAF", times(kFffd, 2)},
      {"overlong three-byte", "\xE0\x80\xAF", times(kFffd, 3)},
      {"above U+10FFFF", "\xF4\x90\x80\x80", times(kFffd, 4)},
      {"FF and FE", "\xFF\xFE", times(kFffd, 2)},
      {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sanitize_utf8(c.input), c.output);
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.output);
    EXPECT_TRUE(is_valid_utf8(sanitize_utf8(c.input)));
  }
}

}  // namespace
}  // namespace olvane::platform
