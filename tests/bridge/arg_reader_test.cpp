/*
 * Tests ArgReader, which reads typed values out of a command's arguments and throws
 * ArgumentRejected with text naming the key and the command. It also tests missing_state_text and
 * parse_arg_value. RejectionTexts runs reader lambdas over a JSON payload, or over raw bytes when
 * the case's args are empty, and compares the exact rejection text. AcceptedForms checks the
 * values returned for valid and lenient inputs. Together the tables fix which failure is reported
 * when several apply, and how the JSON parser handles member order, duplicate keys and nesting
 * depth.
 */
#include "bridge/arg_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/cloud_oauth_config.h"
#include "mcp/mcp_config.h"
#include "operations/bulk_rename_rule.h"
#include "operations/operation_kind.h"
#include "search/search_query.h"

namespace olvane::bridge {

// An enumeration with a single variant, for the "expected `x`" wording.
enum class SoleChoice { kOnly };

// kVariants lists the accepted names. With a single entry the rejection reads "expected `only`";
// two entries read "`a` or `b`", and three or more read "one of".
template <>
struct ArgEnum<SoleChoice> {
  static constexpr std::array<std::string_view, 1> kVariants = {"only"};
};

namespace {

using cloud::CloudProvider;
using operations::ConflictStrategy;
using operations::OperationKind;

// A JSON text that fails to parse is recorded as a non-fatal failure, and an empty ArgValue is
// returned so the rest of the table still runs.
Payload json_payload(std::string_view json) {
  auto parsed = parse_arg_value(json);
  EXPECT_TRUE(parsed.has_value()) << json;
  return parsed ? Payload{std::move(*parsed)} : Payload{ArgValue{}};
}

// Runs `read` over the arguments and returns the rejection text, or "" when
// nothing was rejected.
std::string rejection(std::string_view command, const Payload& payload,
                      const std::function<void(const ArgReader&)>& read) {
  // A fresh reader is built for each call. Only ArgumentRejected is caught, so any other exception
  // escapes and fails the test.
  const ArgReader reader(command, payload);
  try {
    read(reader);
  } catch (const ArgumentRejected& rejected) {
    return rejected.text;
  }
  // An empty result means the read was accepted, and no expected text in the table is empty.
  return "";
}

TEST(ArgReader, RejectionTexts) {
  struct Case {
    std::string_view command;
    std::string_view args;  // empty: the call used a bytes payload
    std::function<void(const ArgReader&)> read;
    std::string_view expected;
  };
  // Results are discarded with (void): only whether a read throws, and with what text, matters
  // here.
  const auto path = [](const ArgReader& r) { (void)r.text("path"); };
  const auto dark = [](const ArgReader& r) { (void)r.boolean("dark"); };
  const auto paths = [](const ArgReader& r) { (void)r.text_list("paths"); };
  const auto limit = [](const ArgReader& r) {
    (void)r.optional_unsigned("limit", UnsignedWidth::kUsize);
  };
  const auto max_depth = [](const ArgReader& r) {
    (void)r.unsigned_int("maxDepth", UnsignedWidth::kUsize);
  };
  const auto min_size = [](const ArgReader& r) {
    (void)r.optional_unsigned("minSizeBytes", UnsignedWidth::kU64);
  };
  const auto config = [](const ArgReader& r) { (void)r.record<mcp::McpConfig>("config"); };
  const auto ctx = [](const ArgReader& r) { (void)r.record<mcp::McpUiContext>("ctx"); };
  const auto query = [](const ArgReader& r) { (void)r.record<search::SearchQuery>("query"); };
  const auto oauth = [](const ArgReader& r) { (void)r.record<cloud::CloudOAuthConfig>("config"); };
  const auto rule = [](const ArgReader& r) { (void)r.record<operations::BulkRenameRule>("rule"); };
  const auto provider = [](const ArgReader& r) { (void)r.enumeration<CloudProvider>("provider"); };
  const auto strategy = [](const ArgReader& r) {
    (void)r.enumeration<ConflictStrategy>("conflictStrategy");
  };
  const auto sole = [](const ArgReader& r) { (void)r.enumeration<SoleChoice>("choice"); };
  // Reads kind before sources, so with both absent the kind key is the one reported.
  const auto enqueue = [](const ArgReader& r) {
    (void)r.enumeration<OperationKind>("kind");
    (void)r.text_list("sources");
  };
  // Reads dark before backdrop. When both are wrong, only dark's error appears, since the first
  // throw ends the read.
  const auto appearance = [](const ArgReader& r) {
    (void)r.boolean("dark");
    (void)r.text("backdrop");
  };

  // Key names match case-sensitively, and an array payload has no keys at all, so both read as a
  // missing key. String values in messages are quoted by debug_quote rules. A value of the wrong
  // kind is an "invalid type", while an integer out of range is an "invalid value". 5.0 and -0
  // count as floats, and 2^64 overflows into a float. Inside records a duplicate field is
  // rejected, and arrays of the wrong length report their length. Enumerations are case-sensitive,
  // and their map form needs exactly one key whose value is null.
  const Case cases[] = {
      // Top level: missing keys, bytes payloads.
      {"open_entry", R"({})", path,
       "invalid args `path` for command `open_entry`: command open_entry missing required key "
       "path"},
      {"open_entry", R"(["C:\\a"])", path,
       "invalid args `path` for command `open_entry`: command open_entry missing required key "
       "path"},
      {"open_entry", R"({"Path": "C:\\a"})", path,
       "invalid args `path` for command `open_entry`: command open_entry missing required key "
       "path"},
      {"open_entry", "", path,
       "invalid args `path` for command `open_entry`: command open_entry expected a value for key "
       "path but the IPC call used a bytes payload"},
      {"get_home_activity", "", limit,
       "invalid args `limit` for command `get_home_activity`: command get_home_activity expected a "
       "value for key limit but the IPC call used a bytes payload"},
      // Each kind of value found where another was expected.
      {"set_window_appearance", R"({"dark": "yes", "backdrop": 5})", appearance,
       "invalid args `dark` for command `set_window_appearance`: invalid type: string \"yes\", "
       "expected a boolean"},
      {"open_entry", R"({"path": null})", path,
       "invalid args `path` for command `open_entry`: invalid type: null, expected a string"},
      {"open_entry", R"({"path": 5})", path,
       "invalid args `path` for command `open_entry`: invalid type: integer `5`, expected a "
       "string"},
      {"open_entry", R"({"path": true})", path,
       "invalid args `path` for command `open_entry`: invalid type: boolean `true`, expected a "
       "string"},
      {"open_entry", R"({"path": ["a"]})", path,
       "invalid args `path` for command `open_entry`: invalid type: sequence, expected a string"},
      {"open_entry", R"({"path": {"a": 1}})", path,
       "invalid args `path` for command `open_entry`: invalid type: map, expected a string"},
      {"set_window_appearance", R"({"dark": -1})", dark,
       "invalid args `dark` for command `set_window_appearance`: invalid type: integer `-1`, "
       "expected a boolean"},
      {"set_window_appearance",
       R"({"dark": "a\"b\\c\n\t\r\u0000\u007f\u200b\u00e9e\u0301 \u00a0\u2028😀"})", dark,
       "invalid args `dark` for command `set_window_appearance`: invalid type: string "
       "\"a\\\"b\\\\c\\n\\t\\r\\0\\u{7f}\\u{200b}\u00e9e\\u{301} \\u{a0}\\u{2028}😀\", expected a "
       "boolean"},
      {"delete_entries", R"({"paths": {"0": "a"}})", paths,
       "invalid args `paths` for command `delete_entries`: invalid type: map, expected a sequence"},
      {"delete_entries", R"({"paths": ["a", true]})", paths,
       "invalid args `paths` for command `delete_entries`: invalid type: boolean `true`, expected "
       "a "
       "string"},
      // Numbers: floats, negatives, widths.
      {"find_duplicate_files", R"({"root": "C:\\", "minSizeBytes": 1.5})", min_size,
       "invalid args `minSizeBytes` for command `find_duplicate_files`: invalid type: floating "
       "point `1.5`, expected u64"},
      {"analyze_disk_usage", R"({"maxDepth": 5.0})", max_depth,
       "invalid args `maxDepth` for command `analyze_disk_usage`: invalid type: floating point "
       "`5.0`, expected usize"},
      {"analyze_disk_usage", R"({"maxDepth": 1e20})", max_depth,
       "invalid args `maxDepth` for command `analyze_disk_usage`: invalid type: floating point "
       "`1e20`, expected usize"},
      {"analyze_disk_usage", R"({"maxDepth": -0})", max_depth,
       "invalid args `maxDepth` for command `analyze_disk_usage`: invalid type: floating point "
       "`-0.0`, expected usize"},
      {"analyze_disk_usage", R"({"maxDepth": 18446744073709551616})", max_depth,
       "invalid args `maxDepth` for command `analyze_disk_usage`: invalid type: floating point "
       "`1.8446744073709552e19`, expected usize"},
      {"analyze_disk_usage", R"({"maxDepth": "3"})", max_depth,
       "invalid args `maxDepth` for command `analyze_disk_usage`: invalid type: string \"3\", "
       "expected usize"},
      {"get_home_activity", R"({"limit": -1})", limit,
       "invalid args `limit` for command `get_home_activity`: invalid value: integer `-1`, "
       "expected "
       "usize"},
      {"mcp_update_config",
       R"({"config": {"enabled": true, "port": 70000, "allow_write": false, "allow_cloud_mobile": false}})",
       config,
       "invalid args `config` for command `mcp_update_config`: invalid value: integer `70000`, "
       "expected u16"},
      {"preview_bulk_rename",
       R"({"rule": ["", "", false, false, "", "", "none", 9223372036854775808, 0, false]})", rule,
       "invalid args `rule` for command `preview_bulk_rename`: invalid value: integer "
       "`9223372036854775808`, expected i64"},
      {"preview_bulk_rename", R"({"rule": ["", "", false, false, "", "", "none", 1e3, 0, false]})",
       rule,
       "invalid args `rule` for command `preview_bulk_rename`: invalid type: floating point "
       "`1000.0`, expected i64"},
      // Records.
      {"mcp_update_ui_context",
       R"({"ctx": {"active_pane": "left", "left_path": "a", "right_path": "b", "split_view": false}})",
       ctx,
       "invalid args `ctx` for command `mcp_update_ui_context`: missing field `selected_paths`"},
      {"mcp_update_config",
       R"({"config": {"enabled": true, "port": 1024, "enabled": false, "allow_write": false}})",
       config, "invalid args `config` for command `mcp_update_config`: duplicate field `enabled`"},
      {"mcp_update_config", R"({"config": {"port": 1024}})", config,
       "invalid args `config` for command `mcp_update_config`: missing field `enabled`"},
      {"mcp_update_ui_context", R"({"ctx": "left"})", ctx,
       "invalid args `ctx` for command `mcp_update_ui_context`: invalid type: string \"left\", "
       "expected struct McpUiContext"},
      {"mcp_update_ui_context", R"({"ctx": null})", ctx,
       "invalid args `ctx` for command `mcp_update_ui_context`: invalid type: null, expected "
       "struct "
       "McpUiContext"},
      {"search_files", R"({"query": ["a", null, false, null, null, null, false]})", query,
       "invalid args `query` for command `search_files`: invalid length 7, expected struct "
       "SearchQuery with 8 elements"},
      {"cloud_connect_oauth", R"({"config": ["gdrive", "id"]})", oauth,
       "invalid args `config` for command `cloud_connect_oauth`: invalid length 2, expected struct "
       "CloudOAuthConfig with 5 elements"},
      {"mcp_update_ui_context", R"({"ctx": ["left", "a", "b", false, [], 1]})", ctx,
       "invalid args `ctx` for command `mcp_update_ui_context`: invalid length 6, expected fewer "
       "elements in array"},
      {"search_files", R"({"query": {"use_regex": false}})", query,
       "invalid args `query` for command `search_files`: missing field `query`"},
      {"search_files", R"({"query": {"query": "a", "limit": 5}})", query,
       "invalid args `query` for command `search_files`: missing field `use_regex`"},
      // The first failure wins: keys in document order, conversions before
      // missing fields and before an array's surplus.
      {"search_files", R"({"query": {"limit": -1, "query": 1}})", query,
       "invalid args `query` for command `search_files`: invalid value: integer `-1`, expected "
       "u64"},
      {"search_files", R"({"query": {"root": 7}})", query,
       "invalid args `query` for command `search_files`: invalid type: integer `7`, expected a "
       "string"},
      {"mcp_update_ui_context", R"({"ctx": [1, "a", "b", false, [], 1]})", ctx,
       "invalid args `ctx` for command `mcp_update_ui_context`: invalid type: integer `1`, "
       "expected "
       "a string"},
      {"mcp_update_ui_context", R"({"ctx": ["left", "a", "b", false, [2]]})", ctx,
       "invalid args `ctx` for command `mcp_update_ui_context`: invalid type: integer `2`, "
       "expected "
       "a string"},
      {"enqueue_operation", R"({})", enqueue,
       "invalid args `kind` for command `enqueue_operation`: command enqueue_operation missing "
       "required key kind"},
      // Enumerations.
      {"cloud_disconnect", R"({"provider": "GDRIVE"})", provider,
       "invalid args `provider` for command `cloud_disconnect`: unknown variant `GDRIVE`, expected "
       "`gdrive` or `onedrive`"},
      {"enqueue_operation", R"({"conflictStrategy": "merge"})", strategy,
       "invalid args `conflictStrategy` for command `enqueue_operation`: unknown variant `merge`, "
       "expected one of `rename`, `overwrite`, `skip`"},
      {"pick", R"({"choice": "other"})", sole,
       "invalid args `choice` for command `pick`: unknown variant `other`, expected `only`"},
      {"enqueue_operation", R"({"conflictStrategy": {"merge": null}})", strategy,
       "invalid args `conflictStrategy` for command `enqueue_operation`: unknown variant `merge`, "
       "expected one of `rename`, `overwrite`, `skip`"},
      {"enqueue_operation", R"({"conflictStrategy": {"skip": 1}})", strategy,
       "invalid args `conflictStrategy` for command `enqueue_operation`: invalid type: integer "
       "`1`, expected unit"},
      {"enqueue_operation", R"({"conflictStrategy": {}})", strategy,
       "invalid args `conflictStrategy` for command `enqueue_operation`: invalid value: map, "
       "expected map with a single key"},
      {"enqueue_operation", R"({"conflictStrategy": {"skip": null, "rename": null}})", strategy,
       "invalid args `conflictStrategy` for command `enqueue_operation`: invalid value: map, "
       "expected map with a single key"},
      {"enqueue_operation", R"({"conflictStrategy": 2})", strategy,
       "invalid args `conflictStrategy` for command `enqueue_operation`: invalid type: integer "
       "`2`, expected string or map"},
      {"enqueue_operation", R"({"conflictStrategy": ["skip"]})", strategy,
       "invalid args `conflictStrategy` for command `enqueue_operation`: invalid type: sequence, "
       "expected string or map"},
      {"cloud_connect_oauth",
       R"({"config": {"provider": "dropbox", "client_id": 1, "remember_session": true}})", oauth,
       "invalid args `config` for command `cloud_connect_oauth`: unknown variant `dropbox`, "
       "expected `gdrive` or `onedrive`"},
  };
  // Each failure is traced by command and argument text, since several cases share a command.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::string(c.args));
    // An empty args string stands for a call made with a bytes payload, which no key read accepts.
    const Payload payload = c.args.empty() ? Payload{RawBytes{"\x01\x02"}} : json_payload(c.args);
    EXPECT_EQ(rejection(c.command, payload, c.read), c.expected);
  }
}

// Shows the lenient rules. A repeated top-level key takes its last value, and unknown keys are
// ignored. The largest u64 is accepted. An optional that is absent or null reads as none, while 0
// stays 0. Records take keys in any order, ignore extra keys, and accept a five-element array with
// an empty selected_paths list.
TEST(ArgReader, AcceptedForms) {
  struct Case {
    std::string_view args;
    std::function<std::string(const ArgReader&)> read;
    std::string_view expected;
  };
  // Distinguishes an absent value from zero in the expected strings.
  const auto show = [](const std::optional<std::uint64_t>& number) {
    return number ? std::to_string(*number) : std::string("none");
  };
  const Case cases[] = {
      {R"({"path": "C:\\a"})", [](const ArgReader& r) { return r.text("path"); }, "C:\\a"},
      {R"({"path": 1, "path": "last"})", [](const ArgReader& r) { return r.text("path"); }, "last"},
      {R"({"dark": false, "other": 1})",
       [](const ArgReader& r) { return std::string(r.boolean("dark") ? "true" : "false"); },
       "false"},
      {R"({"maxDepth": 18446744073709551615})",
       [](const ArgReader& r) {
         // 18446744073709551615 is the largest u64, one below the value the rejection table turns
         // into a float.
         return std::to_string(r.unsigned_int("maxDepth", UnsignedWidth::kU64));
       },
       "18446744073709551615"},
      {R"({})",
       [&](const ArgReader& r) {
         return show(r.optional_unsigned("limit", UnsignedWidth::kUsize));
       },
       "none"},
      {R"({"limit": null})",
       [&](const ArgReader& r) {
         return show(r.optional_unsigned("limit", UnsignedWidth::kUsize));
       },
       "none"},
      {R"({"limit": 0})",
       [&](const ArgReader& r) {
         return show(r.optional_unsigned("limit", UnsignedWidth::kUsize));
       },
       "0"},
      {R"({"forceRefresh": null})",
       [](const ArgReader& r) {
         // The condition tests whether the optional holds a value, so a null key reads as "none".
         return std::string(r.optional_boolean("forceRefresh") ? "some" : "none");
       },
       "none"},
      {R"({"name": "x"})",
       [](const ArgReader& r) { return r.optional_text("name").value_or("none"); }, "x"},
      {R"({"paths": []})",
       [](const ArgReader& r) { return std::to_string(r.text_list("paths").size()); }, "0"},
      {R"({"paths": ["a", "b"]})", [](const ArgReader& r) { return r.text_list("paths").back(); },
       "b"},
      {R"({"provider": "onedrive"})",
       [](const ArgReader& r) {
         return cloud::provider_label(r.enumeration<CloudProvider>("provider"));
       },
       "OneDrive"},
      {R"({"kind": {"extract_zip": null}})",
       [](const ArgReader& r) {
         // An enumeration given in map form with a null value is accepted, and the result is
         // compared as its integer value.
         return std::to_string(static_cast<int>(r.enumeration<OperationKind>("kind")));
       },
       "4"},
      {R"({"ctx": {"selected_paths": ["p"], "split_view": true, "right_path": "r", "left_path": "l", "active_pane": "right", "extra": 0}})",
       [](const ArgReader& r) {
         // Keys arrive out of order and with an extra one, yet every named field is filled.
         const auto ctx = r.record<mcp::McpUiContext>("ctx");
         return ctx.active_pane + ctx.left_path + ctx.right_path + (ctx.split_view ? "T" : "F") +
                ctx.selected_paths.front();
       },
       "rightlrTp"},
      {R"({"ctx": ["right", "l", "r", false, []]})",
       [](const ArgReader& r) {
         // Five elements are accepted in the array form. The rejection table shows that six is too
         // many and that the first element must be a string.
         const auto ctx = r.record<mcp::McpUiContext>("ctx");
         return ctx.active_pane + ctx.left_path + ctx.right_path + (ctx.split_view ? "T" : "F") +
                std::to_string(ctx.selected_paths.size());
       },
       "rightlrF0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Payload payload = json_payload(c.args);
    // The command name does not matter here, since every case is meant to be accepted.
    const ArgReader reader("some_command", payload);
    try {
      EXPECT_EQ(c.read(reader), c.expected);
    } catch (const ArgumentRejected& rejected) {
      // A rejection is turned into a reported failure carrying its text instead of escaping, so
      // the remaining cases still run.
      ADD_FAILURE() << rejected.text;
    }
  }
}

// The text names the state field and the command, and tells the reader to call `.manage()` first.
TEST(ArgReader, MissingStateText) {
  EXPECT_EQ(missing_state_text("searchEngine", "get_index_status"),
            "state not managed for field `searchEngine` on command `get_index_status`. You must "
            "call `.manage()` before using this command");
}

// Objects parse to an ordered list of members that keeps duplicate keys. Non-negative integers
// parse as uint64 and negative ones as int64; numbers with a fraction parse as double.
TEST(ArgValue, ParseKeepsMembersInOrderWithDuplicates) {
  const auto parsed = parse_arg_value(R"( {"b": 1, "a": -2, "b": [1.5, null, true, "s"]} )");
  ASSERT_TRUE(parsed.has_value());
  const auto* members = parsed->get_if<ArgValue::Object>();
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->size(), 3u);
  EXPECT_EQ((*members)[0].first, "b");
  EXPECT_EQ((*members)[1].first, "a");
  EXPECT_EQ((*members)[2].first, "b");
  EXPECT_EQ(*(*members)[0].second.get_if<std::uint64_t>(), 1u);
  EXPECT_EQ(*(*members)[1].second.get_if<std::int64_t>(), -2);
  // find_last returns the last member of that name, which is the same rule that makes a repeated
  // top-level key take its last value.
  const auto* last_b = parsed->find_last("b")->get_if<ArgValue::Array>();
  ASSERT_NE(last_b, nullptr);
  ASSERT_EQ(last_b->size(), 4u);
  EXPECT_EQ(*(*last_b)[0].get_if<double>(), 1.5);
  EXPECT_TRUE((*last_b)[1].is_null());
  EXPECT_EQ(*(*last_b)[2].get_if<bool>(), true);
  EXPECT_EQ(*(*last_b)[3].get_if<std::string>(), "s");
}

TEST(ArgValue, ParseFailures) {
  // The cases are empty input, an unclosed object, trailing text, a trailing comma and an invalid
  // byte inside a string. Each error text must contain "parse error".
  const std::string_view inputs[] = {"", "{", R"({"a": 1} x)", "[1,]", "\"\xff\""};
  for (std::string_view input : inputs) {
    SCOPED_TRACE(input);
    const auto parsed = parse_arg_value(input);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_NE(parsed.error().find("parse error"), std::string::npos) << parsed.error();
  }
  // 200 nested arrays are rejected while 128 parse, so the depth limit lies between those two
  // counts.
  const std::string deep(200, '[');
  EXPECT_FALSE(parse_arg_value(deep + std::string(200, ']')).has_value());
  const std::string nested(128, '[');
  EXPECT_TRUE(parse_arg_value(nested + std::string(128, ']')).has_value());
}

}  // namespace
}  // namespace olvane::bridge
