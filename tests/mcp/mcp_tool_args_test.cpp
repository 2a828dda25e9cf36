/*
 * Tests the argument readers used by MCP tools: unsigned counts, required and optional strings,
 * boolean switches, the paths array, the bulk-rename rule, and phone-path detection. Each reader
 * takes parsed JSON and returns a value, a default or an error text.
 */
#include "mcp/mcp_tool_args.h"

#include <gtest/gtest.h>

namespace olvane::mcp {
namespace {

using nlohmann::json;

TEST(McpToolArgs, CountAcceptsOnlyUnsignedIntegersWrittenPlainly) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> count;
  };
  // Only integers that nlohmann stores as unsigned are accepted, up to UINT64_MAX. One more is
  // parsed as a float and rejected, as are -1, 10.0, 1e3, strings, booleans, a missing key and a
  // non-object.
  const Case cases[] = {
      {R"({"n": 0})", 0},
      {R"({"n": 18446744073709551615})", 18446744073709551615ull},
      {R"({"n": 18446744073709551616})", std::nullopt},
      {R"({"n": -1})", std::nullopt},
      {R"({"n": 10.5})", std::nullopt},
      {R"({"n": 10.0})", std::nullopt},
      {R"({"n": 1e3})", std::nullopt},
      {R"({"n": "20"})", std::nullopt},
      {R"({"n": true})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([20])", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(count_arg(json::parse(c.text), "n"), c.count);
  }
}

TEST(McpToolArgs, StringsAndSwitches) {
  struct Case {
    const char* text;
    std::optional<std::string> required;  // none: the missing-parameter text
    std::optional<std::string> optional;
    bool on;
  };
  // The required reader returns the raw string untrimmed, but fails on empty or blank text, U+00A0
  // and U+3000 included. The optional reader trims. The switch is on only for JSON true, not for
  // "true" or 1.
  const Case cases[] = {
      {R"({"v": " x "})", " x ", "x", false},
      {R"({"v": "\u00a0\u3000"})", std::nullopt, std::nullopt, false},
      {R"({"v": ""})", std::nullopt, std::nullopt, false},
      {R"({"v": 5})", std::nullopt, std::nullopt, false},
      {R"({"v": true})", std::nullopt, std::nullopt, true},
      {R"({"v": "true"})", "true", "true", false},
      {R"({"v": 1})", std::nullopt, std::nullopt, false},
      {R"(null)", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const json args = json::parse(c.text);
    const auto required = required_string_arg(args, "v");
    if (c.required)
      EXPECT_EQ(required.value_or("<failed>"), *c.required);
    else
      EXPECT_EQ(required.error().text, "Falta parámetro requerido 'v'");
    EXPECT_EQ(optional_string_arg(args, "v"), c.optional);
    EXPECT_EQ(switch_arg(args, "v"), c.on);
  }
}

TEST(McpToolArgs, PathList) {
  struct Case {
    const char* text;
    std::vector<std::string> paths;  // empty: `failure`
    const char* failure;
  };
  // Items that are not strings, and blank items, are dropped, while kept items are not trimmed. An
  // array left empty fails with the empty-array text, and a missing or non-array paths member, or
  // a non-object argument, fails with the missing-array text.
  const Case cases[] = {
      {R"({"paths": ["", 5, " x ", null, "y"]})", {" x ", "y"}, ""},
      {R"({"paths": []})", {}, "El arreglo 'paths' no puede estar vacío"},
      {R"({"paths": ["  ", 7]})", {}, "El arreglo 'paths' no puede estar vacío"},
      {R"({"paths": "C:\\a"})", {}, "Falta arreglo requerido 'paths'"},
      {R"({})", {}, "Falta arreglo requerido 'paths'"},
      {R"([["C:\\a"]])", {}, "Falta arreglo requerido 'paths'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto paths = required_paths_arg(json::parse(c.text));
    if (c.paths.empty())
      EXPECT_EQ(paths.error().text, c.failure);
    else
      EXPECT_EQ(paths.value_or(std::vector<std::string>{}), c.paths);
  }
}

TEST(McpToolArgs, RenameRule) {
  using operations::BulkRenameRule;
  struct Case {
    const char* text;
    BulkRenameRule rule;
  };
  // Empty arguments give case_mode "none" and pad 2. A string case_mode is kept as given, and find
  // keeps its blanks. Booleans count only as JSON true, so case_sensitive "true" is ignored.
  // numbering_start takes any signed 64-bit integer, negatives included. 2^63, 1.5 and a
  // non-string find fall back to the defaults. numbering_pad keeps 0, but -1 or 3.0 give 2.
  const Case cases[] = {
      {R"({})", BulkRenameRule{.case_mode = "none", .numbering_pad = 2}},
      {R"({"find": " a ", "replace": "", "prefix": "p", "suffix": " ", "case_mode": "",
           "use_regex": true, "case_sensitive": "true", "include_extension": true,
           "numbering_start": -3, "numbering_pad": 0})",
       BulkRenameRule{.find = " a ",
                      .use_regex = true,
                      .prefix = "p",
                      .suffix = " ",
                      .numbering_start = -3,
                      .numbering_pad = 0,
                      .include_extension = true}},
      {R"({"case_mode": "Upper", "numbering_start": 9223372036854775807, "numbering_pad": -1})",
       BulkRenameRule{
           .case_mode = "Upper", .numbering_start = 9223372036854775807, .numbering_pad = 2}},
      {R"({"find": 5, "numbering_start": 9223372036854775808, "numbering_pad": 3.0})",
       BulkRenameRule{.case_mode = "none", .numbering_pad = 2}},
      {R"({"numbering_start": 1.5})", BulkRenameRule{.case_mode = "none", .numbering_pad = 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rename_rule_from_args(json::parse(c.text)), c.rule);
  }
}

TEST(McpToolArgs, PhonePaths) {
  struct Case {
    std::string_view path;
    bool is_phone;
  };
  const Case cases[] = {{"mirtal://", true},
                        {" mirtal://file/1", true},
                        {"Mirtal://root", false},
                        {"C:\\mirtal://", false},
                        {"mirtal:/", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_phone_path(c.path), c.is_phone);
  }
}

}  // namespace
}  // namespace olvane::mcp
