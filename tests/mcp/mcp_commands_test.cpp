/*
 * Drives the MCP commands through the test application's bridge, with the settings file written
 * before the application starts. The tests cover the status text and its field order, saved config
 * updates, the listener following enable and port changes, a busy port, rapid port switching, the
 * registration flag, and one status event per tool call. Member order builds ScopedHome first,
 * then the settings file, the application, and lastly the EventLog that hooks into it.
 */
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>
#include <regex>

#include "app/test_app.h"
#include "mcp/mcp_endpoint.h"
#include "mcp/mcp_fixture.h"
#include "mcp/mcp_jsonrpc.h"
#include "mcp/mcp_settings_file.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;
using testing::EventLog;
using testing::eventually;
using testing::read_file;

const std::string kToken(64, 'a');

// Binding port 0 lets the system choose a free loopback port. The acceptor closes when the
// function returns, so the port is only likely to still be free when it is used.
std::uint16_t free_port() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  return probe.local_endpoint().port();
}

// True only while something accepts on that port, because a refused connect sets error.
bool accepts_connections(std::uint16_t port) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({boost::asio::ip::address_v4::loopback(), port}, error);
  return !error;
}

// An application whose settings file holds `settings` before it starts.
class McpCommands : public ::testing::Test {
 protected:
  // stored_ exists so that write_settings runs in the initializer list, before app_ is built and
  // reads the file.
  explicit McpCommands(const McpConfig& settings = McpConfig{false, 47891, false, false, kToken})
      : stored_(write_settings(home_, settings)) {}

  static bool write_settings(const testing::ScopedHome& home, const McpConfig& settings) {
    home.write(home.settings_file(), mcp_settings_text(settings));
    return true;
  }
  McpServer& server() { return *app_.app().states().find<McpServer>(); }
  void setup() { setup_mcp_server(server(), app_.app().handle()); }
  json call(const std::string& command, const std::string& args) {
    const auto reply = app_.call(command, args);
    if (!reply->ok) throw std::runtime_error(reply->body);
    return json::parse(reply->body);
  }
  // The token sent here is ignored, and the stored token is kept, as the next test checks.
  json update(bool enabled, std::uint16_t port, bool allow_write = false) {
    return call("mcp_update_config", json{{"config",
                                           {{"enabled", enabled},
                                            {"port", port},
                                            {"allow_write", allow_write},
                                            {"allow_cloud_mobile", false},
                                            {"token", "ignored"}}}}
                                         .dump());
  }

  testing::ScopedHome home_;
  bool stored_;
  testing::TestApp app_;
  EventLog events_{app_.app().events(), "mcp-status-changed"};
};

TEST_F(McpCommands, StatusBeforeSetupHasItsFieldsInOrderAndSendsNothing) {
  const json status = call("mcp_get_status", "{}");
  // Parsing sorts the members; the field order is checked on the raw text.
  const std::string raw = app_.call("mcp_get_status", "{}")->body;
  EXPECT_TRUE(raw.starts_with(
      R"({"running":false,"endpoint_url":"http://127.0.0.1:47891/mcp","config_file_path")"))
      << raw;
  // A tool_count of 14 and an empty recent_logs are what the status holds before any tool call.
  EXPECT_NE(raw.find(R"(,"config":{"enabled":false,"port":47891,"allow_write":false,)"
                     R"("allow_cloud_mobile":false,"token":")" +
                     kToken + R"("},"tool_count":14,"recent_logs":[]})"),
            std::string::npos);
  // The path is given in Windows form: "C:" in front and every slash turned into a backslash.
  EXPECT_EQ(status["config_file_path"],
            "C:" + std::regex_replace(home_.client_file().string(), std::regex("/"), "\\"));
  EXPECT_FALSE(status["registered_in_antigravity"]);
  // The short wait lets a late event arrive, because status calls must announce nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(events_.count(), 0u);
}

TEST_F(McpCommands, UpdateKeepsTheStoredTokenMendsLowPortsAndSaves) {
  // Port 1023 is below the accepted range and falls back to 47891. Port 1024 is kept.
  EXPECT_EQ(update(false, 1023)["config"]["port"], 47891);
  const json status = update(false, 1024, true);
  EXPECT_EQ(status["config"]["port"], 1024);
  EXPECT_EQ(status["config"]["token"], kToken);
  EXPECT_EQ(read_file(home_.settings_file()),
            mcp_settings_text(McpConfig{false, 1024, true, false, kToken}));
  // Before setup, the UI context update is refused and the stored context stays at its default.
  const auto rejected =
      app_.call("mcp_update_ui_context", R"({"ctx":{"active_pane":"right","left_path":"a",)"
                                         R"("right_path":"b","split_view":true}})");
  EXPECT_FALSE(rejected->ok);
  EXPECT_EQ(server().ui_context_copy(), McpUiContext{});
}

TEST_F(McpCommands, ServerFollowsEnableSwitchesAndPortChanges) {
  setup();
  const std::uint16_t port = free_port();
  update(true, port);
  // Starting completes in the background, so the test polls both the running flag and the event
  // stream.
  ASSERT_TRUE(eventually([&] { return server().running->load(); }));
  EXPECT_TRUE(accepts_connections(port));
  EXPECT_TRUE(eventually([&] {
    return !events_.payloads().empty() &&
           events_.payloads().back().starts_with(R"({"running":true)");
  }));

  // Only a permission changes: the same listener keeps serving.
  const std::size_t before = events_.count();
  EXPECT_TRUE(update(true, port, true)["running"]);
  EXPECT_TRUE(eventually([&] { return events_.count() > before; }));
  EXPECT_TRUE(accepts_connections(port));

  // The reply already says stopped, while the port may take a moment to close.
  EXPECT_FALSE(update(false, port)["running"]);
  EXPECT_TRUE(eventually([&] { return !accepts_connections(port); }));
  EXPECT_FALSE(server().running->load());
}

TEST_F(McpCommands, APortInUseLeavesTheServerStoppedAndSaysSo) {
  setup();
  boost::asio::io_context io;
  // holder keeps the port bound for the whole test, so the server's bind has to fail.
  boost::asio::ip::tcp::acceptor holder(io, {boost::asio::ip::address_v4::loopback(), 0});
  const std::uint16_t held = holder.local_endpoint().port();
  update(true, held);
  ASSERT_TRUE(eventually([&] { return events_.count() >= 2; }));
  EXPECT_TRUE(events_.payloads().back().starts_with(R"({"running":false)"));
  EXPECT_FALSE(server().running->load());
}

TEST_F(McpCommands, QuickPortChangesEndRunningOnTheLastPort) {
  setup();
  const std::uint16_t ports[] = {free_port(), free_port()};
  // With 50 alternating updates, i = 49 is odd, so the last update targets ports[1]. After 200 ms
  // to settle, the server must still run there and ports[0] must be released.
  for (int i = 0; i < 50; ++i) update(true, ports[i % 2]);
  const std::uint16_t last = ports[1];
  ASSERT_TRUE(eventually([&] { return server().running->load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(server().running->load());
  EXPECT_TRUE(accepts_connections(last));
  EXPECT_TRUE(eventually([&] { return !accepts_connections(ports[0]); }));
}

TEST_F(McpCommands, RegistrationIsReportedAndAnnounced) {
  setup();
  const std::size_t before = events_.count();
  EXPECT_TRUE(
      call("mcp_set_antigravity_registration", R"({"enable":true})")["registered_in_antigravity"]);
  // The event may arrive before eventually starts, and either order passes.
  EXPECT_EQ(events_.count() > before || eventually([&] { return events_.count() > before; }), true);
  // A new port no longer matches the entry.
  EXPECT_FALSE(update(false, 5000)["registered_in_antigravity"]);
  EXPECT_FALSE(
      call("mcp_set_antigravity_registration", R"({"enable":false})")["registered_in_antigravity"]);
}

TEST_F(McpCommands, EveryToolCallIsAnnouncedWithItsLogEntry) {
  setup();
  const std::size_t before = events_.count();
  // handle_jsonrpc runs on the application's executor and the test waits on the future. A
  // tools/call without the required query still gets a reply, and the status event logs it as
  // failed.
  auto reply = boost::asio::co_spawn(
      app_.app().runtime().executor(),
      handle_jsonrpc(server(), json::parse(R"({"id":1,"method":"tools/call",)"
                                           R"("params":{"name":"olvane_search"}})")),
      boost::asio::use_future);
  ASSERT_TRUE(reply.get());
  ASSERT_TRUE(eventually([&] { return events_.count() == before + 1; }));
  const json status = json::parse(events_.payloads().back());
  EXPECT_EQ(status["recent_logs"][0]["tool"], "olvane_search");
  EXPECT_EQ(status["recent_logs"][0]["detail"], "Falta parámetro requerido 'query'");
  EXPECT_FALSE(status["recent_logs"][0]["ok"]);
}

class McpCommandsWithShortToken : public McpCommands {
 protected:
  // The stored settings have every switch on and a short token. Loading turns enabled, allow_write
  // and allow_cloud_mobile off and keeps port 5000.
  McpCommandsWithShortToken() : McpCommands(McpConfig{true, 5000, true, true, "short"}) {}
};

TEST_F(McpCommandsWithShortToken, SetupPersistsTheNewTokenWithSwitchesOff) {
  const McpConfig loaded = server().settings_copy();
  EXPECT_EQ(loaded, (McpConfig{false, 5000, false, false, loaded.token}));
  setup();
  // setup writes the loaded settings back, so the file then matches them exactly.
  EXPECT_EQ(read_file(home_.settings_file()), mcp_settings_text(loaded));
  EXPECT_FALSE(server().running->load());
}

}  // namespace
}  // namespace olvane::mcp
