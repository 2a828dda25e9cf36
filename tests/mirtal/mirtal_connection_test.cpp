/*
 * Tests the phone connection commands mirtal_connect and mirtal_disconnect, run through a test app
 * against PhoneFake HTTP servers on loopback addresses and a fake adb. The PhoneLink fixture sets
 * up the environment so that adb is found only in its bin folder and proxies point at a closed
 * port. It also records every status event. Each test sends a JSON request and checks the reply
 * text, the session from clone_session, and the events. It also checks what the fake phone and the
 * adb log received.
 */
#include "mirtal/mirtal_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "app/test_app.h"
#include "fs/temp_tree.h"
#include "mirtal/environment_patch.h"
#include "mirtal/local_host.h"
#include "mirtal/phone_fake.h"

namespace olvane::mirtal {
namespace {

namespace stdfs = std::filesystem;
using nlohmann::json;
using testing::EnvironmentPatch;
using testing::PhoneFake;
using testing::TempTree;
using testing::TestApp;

// A TestApp with a fake adb first on PATH (answering as FAKE_ADB_* says),
// logging its arguments, and the phone events it sends.
class PhoneLink : public ::testing::Test {
 protected:
  // Only the folder holding this symlink is on PATH, and HOME points at the tree root, where no
  // SDK folder exists.
  PhoneLink() {
    stdfs::create_directories(tree_.root() / "bin");
    stdfs::create_symlink(stdfs::path(OLVANE_FAKES_DIR) / "adb", tree_.root() / "bin/adb");
    // The phone link alone: the share's pairing has tests of its own.
    manager().pc_share_hooks->sync_pc_share_with_phone = {};
    // Events can arrive on another thread, so the list is guarded by mutex_.
    app_.app().events().add_sink([this](const bridge::Event& event) {
      std::lock_guard lock(mutex_);
      if (event.name == "mirtal-status-changed") events_.push_back(event.payload);
    });
  }

  // The reply is dereferenced directly, so the command must be one the app knows.
  bridge::Reply call(const std::string& command, const std::string& args) {
    return *app_.call(command, args);
  }
  bridge::Reply connect(const json& request) {
    return call("mirtal_connect", json{{"request", request}}.dump());
  }
  MirtalManager& manager() { return *app_.app().states().find<MirtalManager>(); }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // The events once `expected` of them arrived, or after 5 s: the reply may
  // reach the test before the event does.
  std::vector<std::string> events_reaching(std::size_t expected) {
    for (int waited = 0; waited < 500 && events().size() < expected; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return events();
  }
  // A missing log file reads as an empty string.
  std::string adb_log() {
    std::ifstream in(adb_log_path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The member order matters. The environment is patched before app_ starts. app_ is destroyed
  // first, then the event list and mutex, then the environment is put back.
  TempTree tree_;
  stdfs::path adb_log_path_ = tree_.root() / "adb.log";
  EnvironmentPatch env_{{"PATH", (tree_.root() / "bin").string()},
                        {"FAKE_ADB_LOG", adb_log_path_.string()},
                        {"LOCALAPPDATA", std::nullopt},
                        {"ANDROID_HOME", std::nullopt},
                        {"HOME", tree_.root().string()},
                        {"http_proxy", "http://127.0.0.1:9"},
                        {"all_proxy", "http://127.0.0.1:9"}};
  // Before the app, which may deliver an event until it stops.
  std::mutex mutex_;
  std::vector<std::string> events_;
  TestApp app_;
};

// A four-digit PIN is accepted by the connection tests below.
json wireless(const PhoneFake& phone, const std::string& pin = "1234") {
  return {{"mode", "wireless"}, {"host", phone.host()}, {"port", phone.port()}, {"pin", pin}};
}

TEST(IsLocalHost, PrivateRangesOnly) {
  // localhost is trimmed and matched in any case. Private ranges include 172.16 to 172.31 and
  // 169.254, but not 100.64. A port, brackets, a link-local IPv6 address, a name or a three-part
  // address are all refused.
  const std::pair<const char*, bool> cases[] = {
      {"localhost", true},   {" LocalHost ", true},       {"127.0.0.1", true},
      {"10.0.0.5", true},    {"172.16.0.1", true},        {"172.31.0.1", true},
      {"172.32.0.1", false}, {"169.254.3.4", true},       {"192.168.49.1", true},
      {"::1", true},         {"8.8.8.8", false},          {"100.64.0.1", false},
      {"phone.lan", false},  {"192.168.1.5:8787", false}, {"[::1]", false},
      {"", false},           {"fe80::1", false},          {"192.168.1", false},
  };
  for (const auto& [host, local] : cases) EXPECT_EQ(is_local_host(host), local) << host;
}

// Refusals that come before anything is sent: the fake hears nothing.
TEST_F(PhoneLink, RefusesBeforeSending) {
  PhoneFake phone("127.0.0.2");
  struct Case {
    const char* name;
    json request;
    std::string text;
  };
  const std::string contact = "No se pudo contactar a Mirtal en " + phone.base_url() +
                              ". Verifica que el enlace esté iniciado en el teléfono (";
  // The PIN is checked first and trimmed, so " 12 " fails on length even with a public host and
  // port 80. A CR LF or a non-ASCII byte in the PIN fails with the contact text, yet still before
  // any request goes out.
  const Case cases[] = {
      {"PIN first, even with a bad port",
       {{"mode", "wireless"}, {"host", "8.8.8.8"}, {"port", 80}, {"pin", " 12 "}},
       "Ingresa el PIN de 6 dígitos que muestra Mirtal en tu teléfono"},
      {"empty PIN", wireless(phone, ""),
       "Ingresa el PIN de 6 dígitos que muestra Mirtal en tu teléfono"},
      {"port 1023",
       {{"mode", "wireless"}, {"host", "127.0.0.2"}, {"port", 1023}, {"pin", "1234"}},
       "Puerto inválido"},
      {"PIN with CR LF", wireless(phone, "1234\r\nX-Evil: 1"),
       contact + "el PIN tiene caracteres no válidos)"},
      {"PIN with a byte above ASCII", wireless(phone, "12345ñ"),
       contact + "el PIN tiene caracteres no válidos)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = connect(c.request);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, c.text);
  }
  const std::string refused =
      "Por seguridad solo se permiten direcciones IP locales o Wi-Fi Direct (ej. 192.168.49.1)";
  for (const char* host : {"172.32.0.1", "100.64.0.1", "192.168.1.5:8787", "phone.lan"}) {
    SCOPED_TRACE(host);
    const auto reply = connect({{"mode", "wireless"}, {"host", host}, {"pin", "1234"}});
    EXPECT_EQ(reply.body, refused);
  }
  // Nothing reached the phone, no event was sent and no session was set, so each refusal happens
  // before any network work.
  EXPECT_TRUE(phone.log().empty());
  EXPECT_TRUE(events().empty());
  EXPECT_FALSE(clone_session(manager()));
}

TEST_F(PhoneLink, ProbeAnswers) {
  PhoneFake phone("127.0.0.3");
  struct Case {
    int status;
    std::string body, text;
  };
  // 403 and 429 have their own texts, other statuses show their code and reason, and 599 has no
  // known reason. A 200 with a non-JSON body is a parse failure.
  const Case cases[] = {
      {403, "", "PIN incorrecto. Revisa el código de 6 dígitos en Mirtal Companion."},
      {429, "", "Demasiados intentos fallidos. Genera un PIN nuevo en tu teléfono."},
      {404, "", "Mirtal devolvió error HTTP 404 Not Found"},
      {599, "", "Mirtal devolvió error HTTP 599 <unknown status code>"},
      {200, "<html>", "Respuesta inválida de Mirtal: la respuesta no es JSON válido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    phone.route({{"path", "/api/info"}, {"status", c.status}, {"body", c.body}});
    const auto reply = connect(wireless(phone));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.body, c.text);
  }
  EXPECT_FALSE(clone_session(manager()));
  // An empty object connects with the defaults.
  phone.route({{"path", "/api/info"}, {"body", "{}"}});
  const auto reply = connect(wireless(phone));
  ASSERT_TRUE(reply.ok) << reply.body;
  const auto session = clone_session(manager());
  ASSERT_TRUE(session);
  EXPECT_EQ(session->device, "Android Mirtal");
  EXPECT_EQ(session->android_version, "");
  EXPECT_EQ(session->total_bytes, 0u);
  EXPECT_EQ(session->transport, "Red directa (127.0.0.3)");
  EXPECT_EQ(session->base_url, phone.base_url());
}

// Every request carries both headers and the user agent byte for byte, on
// a connection of its own, past a proxy the environment names.
TEST_F(PhoneLink, ConnectsWithTheHeadersOnFreshConnections) {
  PhoneFake phone("127.0.0.4");
  phone.manifest(json::array({{{"id", "a"}, {"name", "a.jpg"}}}));
  // The spaces around the PIN are trimmed before it is sent and stored.
  const auto reply = connect(wireless(phone, " 1234 "));
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_TRUE(
      reply.body.starts_with(R"x({"connected":true,"device":"Fake Phone","android_version":"14",)x"
                             R"x("transport":"Red directa (127.0.0.4)","base_url":)x"))
      << reply.body;
  const json log = phone.log();
  ASSERT_EQ(log.size(), 3u);  // the probe, then the manifest's info and list
  std::set<int> ports;
  const char* paths[] = {"/api/info", "/api/info", "/api/manifest"};
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i]["path"], paths[i]);
    EXPECT_EQ(log[i]["request_line"], std::string("GET ") + paths[i] + " HTTP/1.1");
    const json& headers = log[i]["headers"];
    // Header names are compared as sent, so x-mirtal-pin must go out in lower case.
    EXPECT_NE(std::find(headers.begin(), headers.end(), json::array({"x-mirtal-pin", "1234"})),
              headers.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(), json::array({"X-Mirtal-Client", "Olvane"})),
              headers.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(),
                        json::array({"User-Agent", "Olvane/0.1 (Mirtal Native C++ Bridge)"})),
              headers.end());
    ports.insert(log[i]["client_port"].get<int>());
  }
  // Each logged request has a different client port, so each one used a new connection.
  EXPECT_EQ(ports.size(), log.size());
  const auto session = clone_session(manager());
  ASSERT_TRUE(session);
  EXPECT_EQ(session->pin, "1234");
  EXPECT_EQ(session->file_count, 1u);
  // The connect event can arrive after the reply, so this waits for it.
  const auto connected = events_reaching(1);
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_TRUE(connected[0].starts_with(R"({"connected":true,)"));
}

TEST_F(PhoneLink, AFailedConnectKeepsTheSession) {
  PhoneFake first("127.0.0.5");
  PhoneFake second("127.0.0.6");
  ASSERT_TRUE(connect(wireless(first)).ok);
  second.route({{"path", "/api/info"}, {"body", "not json"}});
  // The failed probe leaves the first phone's session in place.
  EXPECT_FALSE(connect(wireless(second)).ok);
  EXPECT_EQ(clone_session(manager())->base_url, first.base_url());
  // A failing manifest does not fail the connect.
  second.route({{"path", "/api/info"}, {"body", "{\"device\":\"Dos\"}"}});
  // A 500 from the manifest is tolerated: the connect succeeds with the device from /api/info.
  second.route({{"path", "/api/manifest"}, {"status", 500}});
  const auto reply = connect(wireless(second));
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(clone_session(manager())->device, "Dos");
}

TEST_F(PhoneLink, UsbForwardsThenReachesLoopback) {
  PhoneFake phone("127.0.0.1");
  // A serial of spaces counts as none, so the forward runs without "-s" and no serial is stored.
  const json usb = {{"mode", "usb"}, {"port", phone.port()}, {"serial", "  "}, {"pin", "1234"}};
  const auto reply = connect(usb);
  ASSERT_TRUE(reply.ok) << reply.body;
  const std::string port = std::to_string(phone.port());
  EXPECT_EQ(adb_log(), "forward|tcp:" + port + "|tcp:" + port + "\n");
  const auto session = clone_session(manager());
  EXPECT_EQ(session->transport, "USB Turbo");
  EXPECT_FALSE(session->serial);

  EnvironmentPatch failing{{"FAKE_ADB_EXIT", "1"}, {"FAKE_ADB_STDERR", "error: no devices\\n"}};
  json with_serial = usb;
  with_serial["serial"] = "R58M";
  // The failing adb's trimmed standard error becomes the reply, and the log shows that the second
  // forward named R58M.
  EXPECT_EQ(connect(with_serial).body, "error: no devices");
  EXPECT_EQ(adb_log(), "forward|tcp:" + port + "|tcp:" + port + "\n-s|R58M|forward|tcp:" + port +
                           "|tcp:" + port + "\n");
  // PATH now holds no adb, and HOME has no SDK folder, so find_adb finds nothing.
  EnvironmentPatch no_adb{{"PATH", tree_.root().string()}};
  EXPECT_EQ(connect(usb).body,
            "No se encontró adb.exe en este equipo. Usa modo Inalámbrico (Wi-Fi Direct / Red "
            "Local / Anclaje USB) o instala Android platform-tools.");
}

TEST_F(PhoneLink, DisconnectTellsThePhoneAndRemovesTheReverse) {
  PhoneFake phone("127.0.0.1");
  int stops = 0;
  // The hook reports a share server on 8790, so disconnect must remove that reverse with the
  // session's serial.
  manager().pc_share_hooks->running_server_info = [] { return std::optional<std::uint16_t>(8790); };
  manager().pc_share_hooks->stop_pc_share = [&](const bridge::AppHandle&) { ++stops; };
  ASSERT_TRUE(
      connect({{"mode", "usb"}, {"port", phone.port()}, {"serial", "R58M"}, {"pin", "1234"}}).ok);
  manager().ram_cache->value.put("k", {"image/png", std::make_shared<const std::string>("x")});
  phone.clear_log();
  const auto reply = call("mirtal_disconnect", "{}");
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.body, "null");
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(clone_session(manager()));
  EXPECT_TRUE(manifest_snapshot(manager())->files.empty());
  EXPECT_EQ(manager().ram_cache->value.size(), 0u);
  // The reverse removal happens after the reply, so this polls the adb log for up to 5 s.
  for (int i = 0; i < 500 && adb_log().find("reverse") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(adb_log().find("-s|R58M|reverse|--remove|tcp:8790\n"), std::string::npos) << adb_log();
  const json notices = phone.requests_to("/api/pc-disconnect");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0]["method"], "POST");
  EXPECT_EQ(notices[0]["body_length"], 0);
  // The empty POST must go out without a Content-Type header.
  for (const auto& header : notices[0]["headers"])
    EXPECT_NE(header[0].get<std::string>(), "Content-Type");
  EXPECT_TRUE(events().back().starts_with(R"({"connected":false,)"));

  // Without a session: the same clearing and event, no notice.
  manager().pc_share_hooks->running_server_info = {};
  ASSERT_TRUE(call("mirtal_disconnect", "{}").ok);
  // The stop hook runs even without a session.
  EXPECT_EQ(stops, 2);
  // The wait gives a stray disconnect notice time to arrive before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(phone.requests_to("/api/pc-disconnect").size(), 1u);
}

}  // namespace
}  // namespace olvane::mirtal
