// Each record read from its object form and from its array form, so that a
// field read into the wrong member or a wrong default shows up.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "bridge/arg_convert.h"
#include "cloud/cloud_oauth_config.h"
#include "mcp/mcp_config.h"
#include "mirtal/mirtal_connect_request.h"
#include "operations/bulk_rename_rule.h"
#include "pc_share/pc_share_config_reader.h"
#include "search/search_query.h"

namespace olvane::bridge {
namespace {

// Pairs a JSON text with the record it must read into; the view points at a raw string literal, so
// it stays valid for the whole test.
template <class R>
struct RecordCase {
  std::string_view json;
  R expected;
};

template <class R>
void expect_reads(std::span<const RecordCase<R>> cases) {
  for (const RecordCase<R>& c : cases) {
    // Prints the input text with any failure, so it is clear whether the object form or the array
    // form broke.
    SCOPED_TRACE(c.json);
    const auto value = parse_arg_value(c.json);
    ASSERT_TRUE(value.has_value()) << value.error();
    const auto record = ArgRecord<R>::read(*value);
    ASSERT_TRUE(record.has_value()) << record.error();
    // Equality goes through the record's own operator==, so every field, including the optional
    // ones, takes part in the comparison.
    EXPECT_TRUE(*record == c.expected);
  }
}

TEST(ArgRecords, BulkRenameRule) {
  using operations::BulkRenameRule;
  // Values are given in the same order as the array form below. The -5 shows that a negative
  // numbering start reads through unchanged.
  const BulkRenameRule numbered{"a", "b", true, false, "p{n}", "s", "upper", -5, 3, true};
  // An absent numbering_start in the object form and an explicit null in the array form must both
  // give nullopt.
  const BulkRenameRule plain{"", "", false, true, "", "", "none", std::nullopt, 0, false};
  // The second object lists its keys in reverse order and leaves out numbering_start. It can only
  // match if object fields are read by key and not by position.
  const RecordCase<BulkRenameRule> cases[] = {
      {R"({"find": "a", "replace": "b", "use_regex": true, "case_sensitive": false,
           "prefix": "p{n}", "suffix": "s", "case_mode": "upper", "numbering_start": -5,
           "numbering_pad": 3, "include_extension": true})",
       numbered},
      {R"(["a", "b", true, false, "p{n}", "s", "upper", -5, 3, true])", numbered},
      {R"({"include_extension": false, "numbering_pad": 0, "case_mode": "none", "suffix": "",
           "prefix": "", "case_sensitive": true, "use_regex": false, "replace": "", "find": ""})",
       plain},
      {R"(["", "", false, true, "", "", "none", null, 0, false])", plain},
  };
  expect_reads<BulkRenameRule>(cases);
}

TEST(ArgRecords, SearchQuery) {
  using search::SearchQuery;
  const SearchQuery full{"informe", "C:\\docs", true, "pdf", 10, 20, false, 50};
  // Only query, use_regex, only_dirs and limit are set. The optional fields come back as nullopt
  // whether their keys are missing or hold null, as the two object cases below show.
  const SearchQuery bare{"x",          std::nullopt, false, std::nullopt,
                         std::nullopt, std::nullopt, true,  0};
  const RecordCase<SearchQuery> cases[] = {
      {R"({"query": "informe", "root": "C:\\docs", "use_regex": true, "extension": "pdf",
           "min_size": 10, "max_size": 20, "only_dirs": false, "limit": 50})",
       full},
      {R"(["informe", "C:\\docs", true, "pdf", 10, 20, false, 50])", full},
      {R"({"query": "x", "use_regex": false, "only_dirs": true, "limit": 0})", bare},
      {R"({"query": "x", "root": null, "use_regex": false, "extension": null, "min_size": null,
           "max_size": null, "only_dirs": true, "limit": 0})",
       bare},
      {R"(["x", null, false, null, null, null, true, 0])", bare},
  };
  expect_reads<SearchQuery>(cases);
}

TEST(ArgRecords, CloudOAuthConfig) {
  using cloud::CloudOAuthConfig;
  using cloud::CloudProvider;
  const CloudOAuthConfig full{CloudProvider::kOnedrive, "id", "secret", "tenant", true};
  // The provider can be a plain string or an object such as {"gdrive": null}. The omitted
  // client_secret and tenant_id come back as nullopt.
  const CloudOAuthConfig bare{CloudProvider::kGdrive, "id", std::nullopt, std::nullopt, false};
  const RecordCase<CloudOAuthConfig> cases[] = {
      {R"({"provider": "onedrive", "client_id": "id", "client_secret": "secret",
           "tenant_id": "tenant", "remember_session": true})",
       full},
      {R"(["onedrive", "id", "secret", "tenant", true])", full},
      {R"({"provider": {"gdrive": null}, "client_id": "id", "remember_session": false})", bare},
      {R"(["gdrive", "id", null, null, false])", bare},
  };
  expect_reads<CloudOAuthConfig>(cases);
  EXPECT_EQ(cloud::provider_label(CloudProvider::kGdrive), "Google Drive");
  EXPECT_EQ(cloud::provider_label(CloudProvider::kOnedrive), "OneDrive");
}

TEST(ArgRecords, MirtalConnectRequest) {
  using mirtal::MirtalConnectRequest;
  // 65535, the top of the 16-bit range, must read back unchanged.
  const MirtalConnectRequest wireless{"wireless", "192.168.1.5", 65535, std::nullopt, "123456"};
  // In the object form the keys are out of order, host is missing and port is an explicit null.
  // All of these must still give nullopt.
  const MirtalConnectRequest usb{"usb", std::nullopt, std::nullopt, "R58M", "1234"};
  const RecordCase<MirtalConnectRequest> cases[] = {
      {R"({"mode": "wireless", "host": "192.168.1.5", "port": 65535, "pin": "123456"})", wireless},
      {R"(["wireless", "192.168.1.5", 65535, null, "123456"])", wireless},
      {R"({"pin": "1234", "serial": "R58M", "mode": "usb", "port": null})", usb},
      {R"(["usb", null, null, "R58M", "1234"])", usb},
  };
  expect_reads<MirtalConnectRequest>(cases);
}

TEST(ArgRecords, PcShareConfig) {
  using pc_share::PcShareConfig;
  const PcShareConfig custom{false, true, "custom_folders", {"C:\\a", "D:\\b"}, true};
  // The last case compares against PcShareConfig{}, which pins the defaults: enabled, no writes,
  // scope user_and_drives, no folders and no cloud.
  const RecordCase<PcShareConfig> cases[] = {
      {R"({"enabled": false, "write_enabled": true, "scope_mode": "custom_folders",
           "allowed_folders": ["C:\\a", "D:\\b"], "include_cloud": true})",
       custom},
      {R"([false, true, "custom_folders", ["C:\\a", "D:\\b"], true])", custom},
      {R"([true, false, "user_and_drives", [], false])", PcShareConfig{}},
  };
  expect_reads<PcShareConfig>(cases);
}

TEST(ArgRecords, McpConfig) {
  using mcp::McpConfig;
  const McpConfig given{true, 1024, true, false, "t0k3n"};
  // This record differs from McpConfig{} only in allow_cloud_mobile. Its array form has four
  // elements, so the missing fifth, the token, must read as an empty string, the same as an absent
  // key.
  const McpConfig no_token{false, 47891, false, true, ""};
  const RecordCase<McpConfig> cases[] = {
      {R"({"enabled": true, "port": 1024, "allow_write": true, "allow_cloud_mobile": false,
           "token": "t0k3n"})",
       given},
      {R"([true, 1024, true, false, "t0k3n"])", given},
      {R"({"enabled": false, "port": 47891, "allow_write": false, "allow_cloud_mobile": true})",
       no_token},
      {R"([false, 47891, false, true])", no_token},
  };
  expect_reads<McpConfig>(cases);
  // Pins the default: disabled, port 47891, no writes, no cloud-mobile access and an empty token.
  EXPECT_TRUE(McpConfig{} == (McpConfig{false, 47891, false, false, ""}));
}

TEST(ArgRecords, McpUiContext) {
  using mcp::McpUiContext;
  const McpUiContext split{"right", "C:\\a", "olvane://home", true, {"C:\\a\\x", "C:\\a\\y"}};
  const RecordCase<McpUiContext> cases[] = {
      {R"({"active_pane": "right", "left_path": "C:\\a", "right_path": "olvane://home",
           "split_view": true, "selected_paths": ["C:\\a\\x", "C:\\a\\y"]})",
       split},
      {R"(["right", "C:\\a", "olvane://home", true, ["C:\\a\\x", "C:\\a\\y"]])", split},
      {R"(["left", "olvane://home", "C:\\", false, []])", McpUiContext{}},
  };
  expect_reads<McpUiContext>(cases);
}

}  // namespace
}  // namespace olvane::bridge
