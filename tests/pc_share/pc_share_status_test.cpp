/*
 * Tests pc_name's choice of a machine name, and the pc_share_get_status and pc_share_update_config
 * commands of a test app together with the status events the share server sends. The status test
 * runs its scopes in order on one server: the config update, then a started and stopped server,
 * then the log cap. Each scope sees the events and log lines the earlier ones left. EventLog
 * records the payloads of pc-share-status-changed events so they can be counted and searched for
 * the token.
 */
#include "pc_share/pc_share_status.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "mcp/mcp_fixture.h"
#include "pc_share/share_lifecycle.h"
#include "platform/scoped_env.h"

namespace olvane::pc_share {
namespace {

using testing::ScopedEnv;

TEST(PcShareStatus, PcNameFromTheEnvironment) {
  struct Case {
    std::optional<std::string> computer;
    std::string host;
    std::optional<std::string> expected;  // none: the machine's host name
  };
  // COMPUTERNAME wins whenever it is set, even when empty. A value holding a 0xFF byte, which is
  // not valid UTF-8, falls back to HOSTNAME. When COMPUTERNAME is unset, the system host name is
  // used and HOSTNAME is ignored.
  const Case cases[] = {
      {"MESA", "otro", "MESA"},
      {"", "otro", ""},  // a set value wins, even empty
      {"\xFF", "otro", "otro"},
      {std::nullopt, "otro", std::nullopt},  // Linux: the host name stands for COMPUTERNAME
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computer.value_or("(unset)"));
    ScopedEnv computer("COMPUTERNAME", c.computer);
    ScopedEnv host("HOSTNAME", c.host);
    if (c.expected) {
      EXPECT_EQ(pc_name(), *c.expected);
    } else {
      char name[256] = {};
      // One byte is held back so name stays NUL-terminated even if the host name fills the buffer.
      gethostname(name, sizeof name - 1);
      EXPECT_EQ(pc_name(), name);
    }
  }
}

std::vector<std::string> status_events(testing::EventLog& log) { return log.payloads(); }

TEST(PcShareStatus, CommandsStatusAndLog) {
  testing::ScopedHome home;
  testing::TestApp app;
  testing::EventLog events(app.app().events(), "pc-share-status-changed");
  const auto server = app.app().states().find<PcShareServer>();

  auto reply = app.call("pc_share_get_status", "{}");
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "");
  // ordered_json keeps keys in body order, so the key list checks the order of the reply as well
  // as its set of keys.
  const auto before = nlohmann::ordered_json::parse(reply->body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : before.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"running", "pc_name", "host", "port", "cert_sha256",
                                            "config", "recent_logs"}));
  EXPECT_EQ(before["running"], false);
  EXPECT_TRUE(before["host"].is_null());
  EXPECT_EQ(before["port"], 8789);
  EXPECT_TRUE(before["cert_sha256"].is_null());
  EXPECT_EQ(before["config"].dump(),
            R"({"enabled":true,"write_enabled":false,"scope_mode":"user_and_drives",)"
            R"("allowed_folders":[],"include_cloud":false})");
  EXPECT_EQ(before["recent_logs"].dump(), "[]");

  {
    SCOPED_TRACE("a missing field leaves the settings; unknown keys are ignored");
    // This body lacks include_cloud, so the update is rejected and the stored settings stay equal
    // to a default PcShareConfig.
    reply = app.call("pc_share_update_config",
                     R"({"config":{"enabled":true,"write_enabled":true,)"
                     R"("scope_mode":"custom_folders","allowed_folders":[]}})");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(server->settings_copy(), PcShareConfig());
    // This body has every field plus an unknown extra key, and it is accepted.
    reply =
        app.call("pc_share_update_config",
                 R"({"config":{"enabled":true,"write_enabled":true,"extra":1,)"
                 R"("scope_mode":"custom_folders","allowed_folders":[],"include_cloud":false}})");
    ASSERT_TRUE(reply && reply->ok) << reply->body;
    EXPECT_EQ(nlohmann::json::parse(reply->body)["config"]["scope_mode"], "custom_folders");
    // The settings change, then the stop of the synchronisation without a phone.
    EXPECT_TRUE(testing::eventually([&] { return events.count() == 2; }));
  }
  {
    SCOPED_TRACE("a running server: its record in the status, never its token");
    // Started on the loopback host; the status must echo the port and certificate hash from the
    // returned info.
    auto started = start_pc_share(*server, app.app().handle(), "127.0.0.1", true);
    ASSERT_TRUE(started) << started.error().text;
    const auto status = nlohmann::json::parse(app.call("pc_share_get_status", "{}")->body);
    EXPECT_EQ(status["running"], true);
    EXPECT_EQ(status["host"], "127.0.0.1");
    EXPECT_EQ(status["port"], started->info.port);
    EXPECT_EQ(status["cert_sha256"], started->info.cert_sha256);
    EXPECT_EQ(status["recent_logs"][0]["action"], "Puente TLS listo");
    EXPECT_EQ(status["recent_logs"][0]["detail"],
              "https://127.0.0.1:" + std::to_string(started->info.port) + " (Lectura + Escritura)");
    stop_pc_share(*server, app.app().handle());
    // The stop's own event may come after the listener's last one: wait for the
    // newest to say the server is down.
    EXPECT_TRUE(testing::eventually([&] {
      const auto payloads = events.payloads();
      // Waits for at least four payloads, two from the update and the rest from the start and
      // stop, with the newest one reporting running false.
      return payloads.size() >= 4 && nlohmann::json::parse(payloads.back())["running"] == false;
    }));
    for (const std::string& payload : status_events(events)) {
      // No event payload may hold the token value or even the word token.
      EXPECT_EQ(payload.find(started->info.token), std::string::npos);
      EXPECT_EQ(payload.find("token"), std::string::npos);
    }
  }
  {
    SCOPED_TRACE("20 lines at most, newest first");
    // 21 lines go in and the cap of 20 drops the oldest, so the list runs from detail 21 down to
    // 2.
    for (int i = 1; i <= 21; ++i)
      log_pc_share(app.app().handle(), *server, "Archivo servido", std::to_string(i));
    const auto status = nlohmann::json::parse(app.call("pc_share_get_status", "{}")->body);
    ASSERT_EQ(status["recent_logs"].size(), 20u);
    EXPECT_EQ(status["recent_logs"][0]["detail"], "21");
    EXPECT_EQ(status["recent_logs"][19]["detail"], "2");
    const auto keys = nlohmann::ordered_json::parse(
        app.call("pc_share_get_status", "{}")->body)["recent_logs"][0];
    std::vector<std::string> names;
    for (const auto& [key, value] : keys.items()) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"timestamp_ms", "action", "detail"}));
  }
}

}  // namespace
}  // namespace olvane::pc_share
