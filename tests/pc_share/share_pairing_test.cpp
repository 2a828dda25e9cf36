/*
 * Tests that enabling the share through pc_share_update_config pairs it with a phone. Most tests
 * seed the phone manager's session from a PhoneFake, call update, then check three things: the
 * status reply, the phone address and server info the server keeps, and the requests the fake
 * phone received. The fixture holds a ScopedHome and a TestApp, so each test gets its own
 * application. FakeAdb puts a scripted adb first on PATH so the USB test can check the reverse
 * forwards. The cases cover a network phone, a USB phone, overlapping starts, and a share with no
 * phone session.
 */
#include "pc_share/share_pairing.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <boost/asio/ip/tcp.hpp>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "mcp/mcp_fixture.h"
#include "mirtal/phone_fake.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_lifecycle.h"

namespace olvane::pc_share {
namespace {

// The fake adb first on PATH, logging its arguments; restored afterwards.
class FakeAdb {
 public:
  // The log lives in the temporary tree. FAKE_ADB_LOG is how the fake learns where to append one
  // line per call.
  FakeAdb() : log_(tree_.root() / "adb.log") {
    old_path_ = getenv("PATH");
    // The fakes folder goes before the old PATH, so a lookup of adb finds the fake before any
    // installed one.
    setenv("PATH", (std::string(OLVANE_FAKES_DIR) + ":" + old_path_).c_str(), 1);
    setenv("FAKE_ADB_LOG", log_.c_str(), 1);
  }
  ~FakeAdb() {
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("FAKE_ADB_LOG");
  }
  // Each line is one adb invocation. The USB test expects the arguments joined by "|".
  std::vector<std::string> calls() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  // tree_ must stay declared before log_: members are built in declaration order, and log_ is made
  // from tree_'s root in the initializer list.
  testing::TempTree tree_;
  std::filesystem::path log_;
  std::string old_path_;
};

class SharePairing : public ::testing::Test {
 protected:
  // Points the phone manager at the fake. Only USB gets a serial, and the transport label is the
  // text the handshake body must echo back. The write happens under the session's own mutex.
  void connect(const testing::PhoneFake& fake, bool usb) {
    mirtal::MirtalSession session;
    session.mode = usb ? "usb" : "wifi";
    session.host = fake.host();
    session.port = static_cast<std::uint16_t>(fake.port());
    session.serial = usb ? std::optional<std::string>("SER1") : std::nullopt;
    session.pin = "4321";
    session.base_url = fake.base_url();
    session.transport = usb ? "USB Turbo" : "Red directa (host)";
    std::unique_lock lock(phone().session->mutex);
    phone().session->value = session;
  }
  mirtal::MirtalManager& phone() { return *app.app().states().find<mirtal::MirtalManager>(); }
  PcShareServer& server() { return *app.app().states().find<PcShareServer>(); }

  // Only enabled and write_enabled vary; the scope settings are fixed. The reply must be ok, and
  // its body is the share status, with running, host, port and recent_logs.
  nlohmann::json update(bool enabled, bool write_enabled) {
    const auto reply = app.call("pc_share_update_config",
                                nlohmann::json{{"config",
                                                {{"enabled", enabled},
                                                 {"write_enabled", write_enabled},
                                                 {"scope_mode", "user_and_drives"},
                                                 {"allowed_folders", nlohmann::json::array()},
                                                 {"include_cloud", false}}}}
                                    .dump());
    EXPECT_TRUE(reply && reply->ok);
    return nlohmann::json::parse(reply->body);
  }

  // The fake records each body as a string, so it is parsed again before fields are read.
  static nlohmann::json handshake_body(const nlohmann::json& entry) {
    return nlohmann::json::parse(entry["body"].get<std::string>());
  }
  // Recorded names are lowered before comparing, so `name` must be given in lower case. An absent
  // header and an empty one both yield "".
  static std::string header(const nlohmann::json& entry, const std::string& name) {
    for (const auto& pair : entry["headers"])
      if (platform_lower(pair[0].get<std::string>()) == name) return pair[1];
    return "";
  }
  static std::string platform_lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  // home is declared before app, so the app is built with the scoped home in place and destroyed
  // before the home is restored.
  testing::ScopedHome home;
  testing::TestApp app;
};

TEST_F(SharePairing, NetworkPhone) {
  testing::PhoneFake fake("127.0.0.2");
  connect(fake, false);
  const auto status = update(true, false);
  ASSERT_EQ(status["running"], true) << status.dump();
  EXPECT_EQ(status["host"], "127.0.0.1");  // the address towards 127.0.0.2
  EXPECT_EQ(server().phone_address_copy(), boost::asio::ip::make_address("127.0.0.2"));
  const auto info = server().server_info_copy();
  ASSERT_TRUE(info);

  auto handshakes = fake.requests_to("/api/pc-handshake");
  ASSERT_EQ(handshakes.size(), 1u);
  const auto& first = handshakes[0];
  EXPECT_EQ(header(first, "x-mirtal-pin"), "4321");
  EXPECT_EQ(header(first, "x-mirtal-client"), "Olvane");
  EXPECT_EQ(header(first, "content-type"), "application/json");
  // The body is compared as exact text, so key order and spacing matter, not only the values.
  // pcName goes through a JSON dump to get the same quoting and escaping.
  const std::string expected_body =
      R"({"accessMode":"read-only","certSha256":")" + info->cert_sha256 +
      R"(","includeCloud":false,"pcHost":"127.0.0.1","pcName":)" +
      nlohmann::json(info->pc_name).dump() + R"(,"pcPort":)" + std::to_string(info->port) +
      R"(,"pcToken":")" + info->token + R"x(","transport":"Red directa (host)"})x";
  EXPECT_EQ(first["body"], expected_body);
  // The first start adds exactly one activity line.
  EXPECT_EQ(status["recent_logs"].size(), 1u);
  {
    SCOPED_TRACE("the share listens where the phone is told, not on 127.0.0.2");
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket probe(io);
    boost::system::error_code error;
    probe.connect({boost::asio::ip::make_address("127.0.0.2"), info->port}, error);
    EXPECT_EQ(error, boost::asio::error::connection_refused);
  }
  {
    SCOPED_TRACE("same host again: same server, no log line, paired again");
    // Changing only write_enabled keeps the running server: the token, port and log stay as they
    // were. Even so, a second handshake goes out, carrying the new access mode.
    const auto again = update(true, true);
    EXPECT_EQ(server().server_info_copy()->token, info->token);
    EXPECT_EQ(again["port"], info->port);
    EXPECT_EQ(again["recent_logs"].size(), 1u);
    handshakes = fake.requests_to("/api/pc-handshake");
    ASSERT_EQ(handshakes.size(), 2u);
    EXPECT_EQ(handshake_body(handshakes[1])["accessMode"], "read-write");
    EXPECT_EQ(handshake_body(handshakes[1])["pcToken"], info->token);
  }
  {
    SCOPED_TRACE("disabled: stopped, and the phone is told");
    // Disabling sends exactly one pc-disconnect, and its body is empty.
    const auto stopped = update(false, true);
    EXPECT_EQ(stopped["running"], false);
    EXPECT_EQ(fake.requests_to("/api/pc-disconnect").size(), 1u);
    EXPECT_EQ(fake.requests_to("/api/pc-disconnect")[0]["body_length"], 0);
  }
}

// Over USB the phone reaches the share through an adb reverse forward, so both the announced host
// and the phone's address are loopback.
TEST_F(SharePairing, UsbPhoneThroughAdb) {
  FakeAdb adb;
  testing::PhoneFake fake("127.0.0.1");
  connect(fake, true);
  // 8789 taken, so that the disable's removal shows it names 8789 anyway.
  boost::asio::io_context io;
  // Errors go into error codes rather than failing the test: the port may already be in use
  // elsewhere. In that case the check on the chosen port is skipped.
  boost::asio::ip::tcp::acceptor holder(io);
  boost::system::error_code ignored;
  holder.open(boost::asio::ip::tcp::v4(), ignored);
  holder.set_option(boost::asio::ip::tcp::acceptor::reuse_address(true), ignored);
  boost::system::error_code held;
  holder.bind({boost::asio::ip::make_address("127.0.0.1"), kPreferredPort}, held);
  if (!held) holder.listen(1, held);

  const auto status = update(true, false);
  ASSERT_EQ(status["running"], true);
  EXPECT_EQ(status["host"], "127.0.0.1");
  // The phone's connections come through adb, from loopback.
  EXPECT_EQ(server().phone_address_copy(), boost::asio::ip::make_address("127.0.0.1"));
  const std::string port = std::to_string(status["port"].get<int>());
  if (!held) {
    EXPECT_NE(port, "8789");
  }
  EXPECT_EQ(handshake_body(fake.requests_to("/api/pc-handshake")[0])["transport"], "USB Turbo");
  update(false, false);
  // The start forwards the chosen port to the same port number on the phone. The disable then
  // removes the preferred port's forward.
  EXPECT_EQ(adb.calls(), (std::vector<std::string>{"-s|SER1|reverse|tcp:" + port + "|tcp:" + port,
                                                   "-s|SER1|reverse|--remove|tcp:8789"}));
}

// Four update requests run asynchronously, each preceded by a stop from the test thread. The final
// check is that the last handshake the phone saw carries the token of the server that is actually
// running.
TEST_F(SharePairing, ConcurrentSyncsLeaveThePhoneWithTheRunningServer) {
  testing::PhoneFake fake("127.0.0.2");
  connect(fake, false);
  std::vector<std::future<bridge::Reply>> replies;
  for (int i = 0; i < 4; ++i) {
    // Each change of host forces a new start; the permit keeps them apart.
    stop_pc_share(server(), app.app().handle());
    replies.push_back(app.start(
        "pc_share_update_config",
        R"({"config":{"enabled":true,"write_enabled":false,"scope_mode":"user_and_drives",)"
        R"("allowed_folders":[],"include_cloud":false}})"));
  }
  for (auto& reply : replies)
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto info = server().server_info_copy();
  ASSERT_TRUE(info);
  const auto handshakes = fake.requests_to("/api/pc-handshake");
  ASSERT_FALSE(handshakes.empty());
  EXPECT_EQ(handshake_body(handshakes.back())["pcToken"], info->token);
  EXPECT_TRUE(server().running->load());
}

// The share is started by hand with no phone session. The next enabled update then finds nothing
// to pair with and leaves it stopped.
TEST_F(SharePairing, NoPhoneStopsTheShare) {
  ASSERT_TRUE(start_pc_share(server(), app.app().handle(), "127.0.0.1", true));
  EXPECT_EQ(update(true, false)["running"], false);
}

}  // namespace
}  // namespace olvane::pc_share
