/*
 * Checks parse_bounded against nlohmann's own parser. Text within 512 nesting levels gives the
 * same value, deeper text is refused with a depth message, and syntax errors keep nlohmann's
 * parse_error text.
 */
#include "json/bounded_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::json {
namespace {

std::string nested(std::size_t levels, const std::string& inside = "") {
  return std::string(levels, '[') + inside + std::string(levels, ']');
}

// Many closed siblings: the levels they opened are given back.
std::string siblings(std::size_t count) {
  // Each sibling opens three levels and closes them again, so the depth never goes past 4. The
  // case passes only if closing a level gives it back.
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += "[{\"a\":[1]}],";
  return text + "0]";
}

TEST(BoundedParse, BuildsWhatIsWithinTheDepthAndRefusesTheRest) {
  const std::string too_deep = "JSON anidado a más de 512 niveles";
  struct Case {
    std::string label, text;
    std::string value;  // the value written back, when it parses
    std::string error;  // the start of the failure text otherwise
  };
  // 512 levels are accepted and dump back unchanged. 513 levels fail whether or not the brackets
  // close, and levels under an object's member count too.
  const Case cases[] = {
      {"object", R"({"files":[{"id":"1","size":"42"}],"n":-1.5})", "", ""},
      {"scalar", "\"x\"", "\"x\"", ""},
      {"512 levels", nested(512, "7"), nested(512, "7"), ""},
      {"513 levels", nested(513, "7"), "", too_deep},
      {"513 levels, never closed", std::string(513, '['), "", too_deep},
      {"deep inside an object", "{\"a\":" + nested(600) + "}", "", too_deep},
      {"closed siblings", siblings(2000), "", ""},
      {"syntax error", "{\"a\":}", "", "[json.exception.parse_error.101]"},
      {"trailing data", "{} {}", "", "[json.exception.parse_error.101]"},
      {"empty", "", "", "[json.exception.parse_error.101]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto parsed = parse_bounded(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed) << parsed.error().text;
      EXPECT_EQ(*parsed, nlohmann::json::parse(c.text));
      // value is set only where the dumped text is known. For the object, the case relies on
      // equality with nlohmann's parse alone.
      if (!c.value.empty()) {
        EXPECT_EQ(parsed->dump(), c.value);
      }
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_TRUE(parsed.error().text.starts_with(c.error)) << parsed.error().text;
    }
  }
}

}  // namespace
}  // namespace olvane::json
