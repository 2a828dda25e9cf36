/*
 * Checks the text that the chained Writer calls produce. Commas go between members and elements,
 * strings are escaped with invalid UTF-8 replaced, and doubles take their shortest form, with
 * non-finite values written as null.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace olvane::json {
namespace {

TEST(JsonWriter, WritesFieldsInOrderWithCommas) {
  Writer writer;
  // u64 writes the largest 64-bit unsigned value digit for digit.
  writer.begin_object()
      .key("name")
      .string("a.txt")
      .key("size")
      .u64(18446744073709551615ull)
      .key("modified_ms")
      .i64(-5)
      .key("parent")
      .null()
      .key("tags")
      .string_list({"x", "y"})
      .key("empty")
      .begin_array()
      .end_array()
      .key("nested")
      .begin_object()
      .key("ok")
      .boolean(true)
      .end_object()
      .end_object();
  EXPECT_EQ(writer.view(),
            R"({"name":"a.txt","size":18446744073709551615,"modified_ms":-5,"parent":null,)"
            R"("tags":["x","y"],"empty":[],"nested":{"ok":true}})");
}

TEST(JsonWriter, EscapesStringsAndReplacesInvalidUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  // Only the quote, the backslash and control characters are escaped, and the slash and valid
  // multibyte UTF-8 pass through. A lone 0xFF and a three-byte sequence cut after two bytes each
  // become the same three replacement bytes.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"quote\" back\\ slash/", R"("quote\" back\\ slash/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"año ☃ 😀", "\"año ☃ 😀\""},
      {"bad\xff" "end", "\"bad\xEF\xBF\xBD" "end\""},
      {"cut\xE2\x98", "\"cut\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Writer writer;
    writer.string(c.text);
    EXPECT_EQ(writer.view(), c.json);
    // Every output must also pass nlohmann's own check as JSON text.
    EXPECT_TRUE(nlohmann::json::accept(writer.view()));
  }
}

TEST(JsonWriter, FloatsUseTheShortestFormAndNonFiniteIsNull) {
  struct Case {
    double value;
    std::string text;
  };
  // Whole values keep ".0" so they read back as floats. Large values switch to exponent form
  // between 1e15 and 1e16, and small ones between 0.0001 and 1e-7.
  const Case cases[] = {
      {1.5, "1.5"},        {2.0, "2.0"},          {0.0, "0.0"},
      {-3.25, "-3.25"},    {1e20, "1e20"},        {1.2345e21, "1.2345e21"},
      {0.0001, "0.0001"},  {1e-7, "1e-7"},        {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},               {1e16, "1e16"},
      {0.1 + 0.2, "0.30000000000000004"},         {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Writer writer;
    writer.f64(c.value);
    EXPECT_EQ(writer.view(), c.text);
  }
}

}  // namespace
}  // namespace olvane::json
