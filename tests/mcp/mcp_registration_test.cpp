/*
 * Tests writing and checking the MCP client registration file inside a temporary home. Enabling
 * adds this server's entry with the local URL and a bearer header, and disabling removes only that
 * entry. Other content is kept, keys are sorted and the output is pretty-printed. A new file is
 * private and an existing file keeps its mode. Odd files are either repaired or refused and left
 * untouched.
 */
#include "mcp/mcp_registration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "mcp/mcp_fixture.h"

namespace olvane::mcp {
namespace {

using testing::mode_of;
using testing::read_file;
using testing::ScopedHome;

// Enabled, port 47891, token "tok". kUrl is the address that registration is expected to write for
// this port.
const McpConfig kSettings{true, 47891, false, false, "tok"};
const std::string kUrl = "http://127.0.0.1:47891/mcp";

std::string client_path(const ScopedHome& home) { return home.client_file().string(); }

TEST(McpRegistration, EnablingCreatesTheFolderChainAndAPrivateFile) {
  ScopedHome home;
  // The default config path must resolve inside ScopedHome, so no test touches a real user file.
  ASSERT_EQ(antigravity_config_path(), client_path(home));
  ASSERT_TRUE(write_antigravity_registration(client_path(home), true, kSettings));
  // Missing folders are created, and the file is pretty-printed with a two-space indent, sorted
  // keys and a final newline.
  EXPECT_EQ(read_file(home.client_file()),
            "{\n  \"mcpServers\": {\n    \"olvane\": {\n      \"headers\": {\n"
            "        \"Authorization\": \"Bearer tok\"\n      },\n"
            "      \"url\": \"http://127.0.0.1:47891/mcp\"\n    }\n  }\n}\n");
  // A newly created file is readable by its owner only (0600).
  EXPECT_EQ(mode_of(home.client_file()), 0600u);
  EXPECT_TRUE(is_registered_in_antigravity(client_path(home), kUrl, "tok"));
  // The check needs both the URL and the exact token: a different token or a different port fails.
  EXPECT_FALSE(is_registered_in_antigravity(client_path(home), kUrl, "other"));
  EXPECT_FALSE(is_registered_in_antigravity(client_path(home), "http://127.0.0.1:1/mcp", "tok"));
}

TEST(McpRegistration, DisablingAMissingFileWritesAnEmptyServerTable) {
  ScopedHome home;
  ASSERT_TRUE(write_antigravity_registration(client_path(home), false, kSettings));
  // Disabling with no file present still writes one, holding an empty server table.
  EXPECT_EQ(read_file(home.client_file()), "{\n  \"mcpServers\": {}\n}\n");
}

TEST(McpRegistration, KeepsOtherServersSortsKeysAndKeepsTheFileMode) {
  ScopedHome home;
  home.write(home.client_file(),
             R"({"zeta":1,"mcpServers":{"other":{"url":"u","b":2,"a":1}},"alpha":[3,1]})");
  // An existing file's 0640 mode survives the rewrite, unlike the 0600 given to a new file.
  std::filesystem::permissions(home.client_file(), std::filesystem::perms(0640));
  ASSERT_TRUE(write_antigravity_registration(client_path(home), true, kSettings));
  // Top-level keys and the other server's keys come out sorted, while array element order is kept.
  EXPECT_EQ(read_file(home.client_file()),
            "{\n  \"alpha\": [\n    3,\n    1\n  ],\n  \"mcpServers\": {\n"
            "    \"olvane\": {\n      \"headers\": {\n        \"Authorization\": \"Bearer tok\"\n"
            "      },\n      \"url\": \"http://127.0.0.1:47891/mcp\"\n    },\n"
            "    \"other\": {\n      \"a\": 1,\n      \"b\": 2,\n      \"url\": \"u\"\n    }\n"
            "  },\n  \"zeta\": 1\n}\n");
  EXPECT_EQ(mode_of(home.client_file()), 0640u);

  // Disabling removes only this server's entry and keeps the other server's.
  ASSERT_TRUE(write_antigravity_registration(client_path(home), false, kSettings));
  EXPECT_EQ(read_file(home.client_file()).find("olvane"), std::string::npos);
  EXPECT_NE(read_file(home.client_file()).find("other"), std::string::npos);
}

TEST(McpRegistration, RepairsOrRefusesOddFiles) {
  struct Case {
    const char* name;
    std::string before;
    std::string failure;  // empty: succeeds
  };
  // An mcpServers value that is not an object, and a blank file, are replaced with a valid table.
  // A root that is not an object, or text that does not parse, fails and leaves the file byte for
  // byte as before.
  const Case cases[] = {
      {"mcpServers is an array", R"({"mcpServers":[1]})", ""},
      {"only blanks", " \n", ""},
      {"an array at the root", "[]", "El archivo mcp_config.json debe ser un objeto JSON"},
      {"not JSON", "{nope", "mcp_config.json contiene JSON inválido: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome home;
    home.write(home.client_file(), c.before);
    const auto written = write_antigravity_registration(client_path(home), true, kSettings);
    if (c.failure.empty()) {
      ASSERT_TRUE(written);
      EXPECT_TRUE(is_registered_in_antigravity(client_path(home), kUrl, "tok"));
      EXPECT_EQ(read_file(home.client_file()).find("[1]"), std::string::npos);
    } else {
      ASSERT_FALSE(written);
      // Only the prefix is compared, so whatever follows the fixed text is not pinned.
      EXPECT_EQ(written.error().text.substr(0, c.failure.size()), c.failure);
      EXPECT_EQ(read_file(home.client_file()), c.before);
    }
  }
}

TEST(McpRegistration, NeverWritesThroughALinkAtTheTemporaryName) {
  ScopedHome home;
  const auto victim = home.home() / "victim.txt";
  home.write(victim, "keep me");
  home.write(home.client_file(), "{}");
  const std::string temporary = client_path(home) + ".tmp";
  // A symlink at the .tmp name must not be followed: the write still succeeds, and the file the
  // link points to keeps its text.
  ASSERT_EQ(::symlink(victim.c_str(), temporary.c_str()), 0);
  ASSERT_TRUE(write_antigravity_registration(client_path(home), true, kSettings));
  EXPECT_EQ(read_file(victim), "keep me");
  EXPECT_TRUE(is_registered_in_antigravity(client_path(home), kUrl, "tok"));
}

TEST(McpRegistration, CheckReadsUrlOrServerUrlAndTheExactHeader) {
  struct Case {
    const char* name;
    std::string entry;
    bool registered;
  };
  // The URL is compared ignoring case and surrounding blanks. url is taken over serverUrl even
  // when url is not a string. The Authorization header name and value must match exactly, and an
  // entry that is not an object never counts.
  const Case cases[] = {
      {"serverUrl upper-case and padded",
       R"({"serverUrl":"  HTTP://127.0.0.1:47891/MCP ","headers":{"Authorization":"Bearer tok"}})",
       true},
      {"url wins over serverUrl",
       R"({"url":5,"serverUrl":"http://127.0.0.1:47891/mcp","headers":{"Authorization":"Bearer tok"}})",
       false},
      {"header name in lower case",
       R"({"url":"http://127.0.0.1:47891/mcp","headers":{"authorization":"Bearer tok"}})", false},
      {"header value with a trailing blank",
       R"({"url":"http://127.0.0.1:47891/mcp","headers":{"Authorization":"Bearer tok "}})", false},
      {"no headers", R"({"url":"http://127.0.0.1:47891/mcp"})", false},
      {"entry not an object", R"("http://127.0.0.1:47891/mcp")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedHome home;
    home.write(home.client_file(), R"({"mcpServers":{"olvane":)" + c.entry + "}}");
    EXPECT_EQ(is_registered_in_antigravity(client_path(home), kUrl, "tok"), c.registered);
  }
  ScopedHome empty;
  // No file at all means not registered.
  EXPECT_FALSE(is_registered_in_antigravity(client_path(empty), kUrl, "tok"));
}

}  // namespace
}  // namespace olvane::mcp
