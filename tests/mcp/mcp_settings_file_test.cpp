/*
 * Tests the MCP settings file: strict decoding of its JSON object, settling of the decoded values
 * (port floor, token length, defaults), the exact text layout, and saving and loading with private
 * modes inside a temporary home. Saving goes through a .tmp name, and the tests check that it
 * never follows a link planted there and leaves no temporary behind.
 */
#include "mcp/mcp_settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "mcp/mcp_fixture.h"

namespace olvane::mcp {
namespace {

using testing::mode_of;
using testing::read_file;
using testing::ScopedHome;

// A 64-character token. The settle tests show a token of this length is kept, while a 31-character
// one is replaced.
const std::string kToken(64, 'a');

std::string settings(const std::string& members) { return "{" + members + "}"; }
// The four required members. token is optional.
const std::string kSwitches =
    R"("enabled":true,"port":5000,"allow_write":true,"allow_cloud_mobile":true)";

TEST(McpSettingsFile, DecodesOnlyAStrictSettingsObject) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  // Accepted: the four required members once each, an optional string token, extra keys of any
  // shape, and surrounding whitespace. Rejected: a missing or repeated key, trailing data, a port
  // above 65535 or negative or not an integer, a switch that is not a boolean, a token that is not
  // a string, a non-object root, bytes that are not UTF-8, and empty text.
  const Case cases[] = {
      {"all five keys", settings(kSwitches + R"(,"token":")" + kToken + "\""), true},
      {"surrounded by blanks", " \n" + settings(kSwitches) + "\r\n\t", true},
      {"token left out", settings(kSwitches), true},
      {"an extra key, nested", settings(kSwitches + R"(,"x":{"y":[1,{"z":null}]})"), true},
      {"a required key missing", settings(R"("enabled":true,"port":5000,"allow_write":true)"),
       false},
      {"a key given twice", settings(kSwitches + R"(,"enabled":false)"), false},
      {"trailing data", settings(kSwitches) + " {}", false},
      {"port above 65535",
       settings(R"("enabled":true,"port":65536,"allow_write":true,)"
                R"("allow_cloud_mobile":true)"),
       false},
      {"negative port",
       settings(R"("enabled":true,"port":-1,"allow_write":true,)"
                R"("allow_cloud_mobile":true)"),
       false},
      {"port as a float",
       settings(R"("enabled":true,"port":5000.0,"allow_write":true,)"
                R"("allow_cloud_mobile":true)"),
       false},
      {"port as a string",
       settings(R"("enabled":true,"port":"5000","allow_write":true,)"
                R"("allow_cloud_mobile":true)"),
       false},
      {"switch as a number",
       settings(R"("enabled":1,"port":5000,"allow_write":true,)"
                R"("allow_cloud_mobile":true)"),
       false},
      {"token as a number", settings(kSwitches + R"(,"token":5)"), false},
      {"an array", "[" + settings(kSwitches) + "]", false},
      {"not UTF-8", settings(kSwitches + ",\"token\":\"\xff\""), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_mcp_settings(c.text).has_value(), c.valid);
  }
  const auto decoded = parse_mcp_settings(settings(kSwitches + R"(,"token":"t")"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (McpConfig{true, 5000, true, true, "t"}));
}

TEST(McpSettingsFile, SettlesTokenAndPort) {
  // A port below 1024 becomes 47891 while 1024 itself is kept. With a valid token the other fields
  // pass through untouched.
  const McpConfig low_port = settle_mcp_settings(McpConfig{true, 80, true, false, kToken});
  EXPECT_EQ(low_port, (McpConfig{true, 47891, true, false, kToken}));
  EXPECT_EQ(settle_mcp_settings(McpConfig{true, 1024, false, true, kToken}).port, 1024);

  // A 31-character token is replaced by 64 lowercase hex digits and every switch is turned off,
  // while the port is kept.
  const McpConfig short_token =
      settle_mcp_settings(McpConfig{true, 5000, true, true, std::string(31, 'b')});
  EXPECT_EQ(short_token.token.size(), 64u);
  EXPECT_EQ(short_token.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(short_token, (McpConfig{false, 5000, false, false, short_token.token}));

  // With nothing stored: disabled, port 47891, switches off, and a new random token on every call.
  const McpConfig defaults = settle_mcp_settings(std::nullopt);
  EXPECT_EQ(defaults, (McpConfig{false, 47891, false, false, defaults.token}));
  EXPECT_NE(defaults.token, settle_mcp_settings(std::nullopt).token);
}

TEST(McpSettingsFile, TextHasFieldOrderTwoSpacesAndNoFinalNewline) {
  // Fields appear in declaration order with a two-space indent, the token is JSON-escaped, and
  // there is no trailing newline.
  EXPECT_EQ(mcp_settings_text(McpConfig{true, 1234, false, true, "t\"k"}),
            "{\n  \"enabled\": true,\n  \"port\": 1234,\n  \"allow_write\": false,\n"
            "  \"allow_cloud_mobile\": true,\n  \"token\": \"t\\\"k\"\n}");
}

TEST(McpSettingsFile, SaveCreatesAPrivateFolderAndFileAndLoadReadsThemBack) {
  ScopedHome home;
  const McpConfig config{true, 5000, false, true, kToken};
  // Saving creates the folder as 0700 and the file as 0600 and leaves no .tmp file behind. Loading
  // returns the same config.
  save_mcp_config(config);
  EXPECT_EQ(mode_of(home.settings_file().parent_path()), 0700u);
  EXPECT_EQ(mode_of(home.settings_file()), 0600u);
  EXPECT_EQ(read_file(home.settings_file()), mcp_settings_text(config));
  EXPECT_EQ(load_mcp_config(), config);
  EXPECT_FALSE(std::filesystem::exists(home.settings_file().string() + ".tmp"));

  // A file made readable by others is replaced by a private one.
  std::filesystem::permissions(home.settings_file(), std::filesystem::perms(0644));
  save_mcp_config(config);
  EXPECT_EQ(mode_of(home.settings_file()), 0600u);
}

TEST(McpSettingsFile, SaveNeverWritesThroughALinkAtTheTemporaryName) {
  ScopedHome home;
  const auto victim = home.home() / "victim.txt";
  home.write(victim, "keep me");
  home.write(home.settings_file(), "old");
  const std::string temporary = home.settings_file().string() + ".tmp";
  // A symlink planted at the .tmp path must not be written through. The final file must be a
  // regular file, not the link, and must hold the new port.
  ASSERT_EQ(::symlink(victim.c_str(), temporary.c_str()), 0);

  save_mcp_config(McpConfig{false, 5000, false, false, kToken});
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(home.settings_file()));
  EXPECT_EQ(load_mcp_config().port, 5000);
}

TEST(McpSettingsFile, LoadFallsBackToDefaultsForABadFile) {
  ScopedHome home;
  // allow_cloud_mobile is missing, so the whole file is invalid. Loading then returns full
  // defaults with a new 64-character token rather than the partly valid values.
  home.write(home.settings_file(), R"({"enabled":true,"port":5000,"allow_write":true})");
  const McpConfig loaded = load_mcp_config();
  EXPECT_EQ(loaded, (McpConfig{false, 47891, false, false, loaded.token}));
  EXPECT_EQ(loaded.token.size(), 64u);
}

}  // namespace
}  // namespace olvane::mcp
