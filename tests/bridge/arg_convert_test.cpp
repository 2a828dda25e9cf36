/*
 * Table tests for two text helpers: json::format_float, which renders doubles, and debug_quote,
 * which wraps text in quotes with escapes.
 */
#include "bridge/arg_convert.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/float_format.h"

namespace olvane::bridge {
namespace {

TEST(ArgConvert, FormatFloat) {
  struct Case {
    double value;
    std::string_view text;
  };
  const Case cases[] = {
      {1.5, "1.5"},
      {2.0, "2.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-1.5, "-1.5"},
      {1e20, "1e20"},
      {1.2345e21, "1.2345e21"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1234567890123456.0, "1234567890123456.0"},
      {12345678901234567.0, "1.2345678901234568e16"},
      {123456789012345678.0, "1.2345678901234568e17"},
      {0.3, "0.3"},
      {1.0 / 3.0, "0.3333333333333333"},
      {123.456, "123.456"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(json::format_float(c.value), c.text);
  }
}

TEST(ArgConvert, DebugQuote) {
  struct Case {
    std::string_view text;
    std::string_view quoted;
  };
  const Case cases[] = {
      {"abc", R"("abc")"},
      {"", R"("")"},
      {"it's", R"("it's")"},
      {"C:\\dir\\\"x\"", R"("C:\\dir\\\"x\"")"},
      {std::string_view("\0\x01\x1f\x7f", 4), R"("\0\u{1}\u{1f}\u{7f}")"},
      {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
      {"se\u00f1or \u65e5\u672c", "\"se\u00f1or \u65e5\u672c\""},
      {"e\u0301\u200d\ufeff", R"("e\u{301}\u{200d}\u{feff}")"},
      {"\u00a0\u3000\u2029\ue000", R"("\u{a0}\u{3000}\u{2029}\u{e000}")"},
      {"\U0001F600", "\"\U0001F600\""},
      {"\xff", "\"\uFFFD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(debug_quote(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace olvane::bridge
