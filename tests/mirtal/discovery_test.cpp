/*
 * Tests how phone announcements become stored wireless devices, first by calling
 * record_announcement directly on a fixture's manager and then through the UDP discovery loop on a
 * real socket. record_announcement returns true only when a phone counts as new, and that return
 * decides whether a status event is sent. Phones are keyed by source IP, refreshed within 35
 * seconds and capped at 32. Times are plain second counts from kNow.
 */
#include "mirtal/discovery.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <future>

#include "app/test_app.h"
#include "mirtal/mirtal_status.h"

namespace olvane::mirtal {
namespace {

// kNow is a timestamp in seconds, so kNow + 35 is the first time an entry last seen at kNow counts
// as stale.
constexpr std::uint64_t kNow = 2'000'000;

// The fixture calls record_announcement directly, with no socket and no app, and reads the results
// back from the manager's device map.
class Announcements : public ::testing::Test {
 protected:
  bool announce(const std::string& source, const std::string& bytes, std::uint64_t now = kNow) {
    return record_announcement(manager_, source, bytes, now);
  }
  std::optional<WirelessDevice> stored(const std::string& ip) {
    const auto found = manager_.devices->value.find(ip);
    if (found == manager_.devices->value.end()) return std::nullopt;
    return found->second;
  }
  boost::asio::io_context io_;
  // io_ is declared before manager_, so the executor exists when the manager is built.
  MirtalManager manager_{io_.get_executor()};
};

TEST_F(Announcements, ReadsTheFields) {
  const std::string name60(60, 'x');
  struct Case {
    const char* name;
    std::string json;
    std::uint16_t port;
    std::string device, usb_ip;
  };
  // A port is taken only when it is an integer from 1024 to 65535; anything else falls back to
  // 8787. A device must be a string, is kept untrimmed and is cut to 60 characters, not bytes: 59
  // 'a' plus "ñññ" keeps one ñ. usbIp is trimmed and kept only if it is a private address.
  const Case cases[] = {
      {"defaults", R"({"app":"Mirtal"})", 8787, "Android Mirtal", ""},
      {"ports taken", R"({"app":"Mirtal","port":1024})", 1024, "Android Mirtal", ""},
      {"top port", R"({"app":"Mirtal","port":65535})", 65535, "Android Mirtal", ""},
      {"port 1023", R"({"app":"Mirtal","port":1023})", 8787, "Android Mirtal", ""},
      {"port 65536", R"({"app":"Mirtal","port":65536})", 8787, "Android Mirtal", ""},
      {"port -1", R"({"app":"Mirtal","port":-1})", 8787, "Android Mirtal", ""},
      {"port as text", R"({"app":"Mirtal","port":"9000"})", 8787, "Android Mirtal", ""},
      {"port as fraction", R"({"app":"Mirtal","port":8787.0})", 8787, "Android Mirtal", ""},
      {"61 characters keep 60", R"({"app":"Mirtal","device":")" + name60 + "y\"}", 8787, name60,
       ""},
      {"counted in characters", R"({"app":"Mirtal","device":")" + std::string(59, 'a') + "ñññ\"}",
       8787, std::string(59, 'a') + "ñ", ""},
      {"numeric device", R"({"app":"Mirtal","device":7})", 8787, "Android Mirtal", ""},
      {"empty and spaced names stay", R"({"app":"Mirtal","device":"  P  "})", 8787, "  P  ", ""},
      {"private usbIp trimmed", R"({"app":"Mirtal","usbIp":" 192.168.42.129 "})", 8787,
       "Android Mirtal", "192.168.42.129"},
      {"public usbIp", R"({"app":"Mirtal","usbIp":"8.8.8.8"})", 8787, "Android Mirtal", ""},
      {"blank usbIp", R"({"app":"Mirtal","usbIp":"  "})", 8787, "Android Mirtal", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the map makes each case a new phone, so announce must return true every time.
    manager_.devices->value.clear();
    EXPECT_TRUE(announce("192.168.1.20", c.json));
    const auto device = stored("192.168.1.20");
    ASSERT_TRUE(device);
    EXPECT_EQ(*device, (WirelessDevice{"192.168.1.20", c.device, c.port, c.usb_ip, kNow}));
  }
}

TEST_F(Announcements, IgnoresWhatIsNotAnAnnouncement) {
  // The app value must be exactly "Mirtal" in a single JSON object with nothing after it.
  const std::pair<const char*, std::string> cases[] = {
      {"app in another case", R"({"app":"mirtal"})"},
      {"no app", R"({"port":8787})"},
      {"numeric app", R"({"app":7})"},
      {"trailing data", R"({"app":"Mirtal"} x)"},
      {"an array", R"([{"app":"Mirtal"}])"},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(announce("10.0.0.7", bytes));
  }
  // A valid announcement from a public address is refused as well.
  EXPECT_FALSE(announce("8.8.8.8", R"({"app":"Mirtal"})"));
  EXPECT_TRUE(manager_.devices->value.empty());
  // Whitespace around the object is accepted.
  EXPECT_TRUE(announce("10.0.0.7", "  {\"app\":\"Mirtal\"}\n"));
}

TEST_F(Announcements, RefreshesKnownPhonesAndReportsNewOnes) {
  EXPECT_TRUE(announce("10.0.0.7", R"({"app":"Mirtal","device":"A"})"));
  // Within 35 s: replaced whole, no event.
  EXPECT_FALSE(announce("10.0.0.7", R"({"app":"Mirtal","device":"B","port":9000})", kNow + 34));
  EXPECT_EQ(*stored("10.0.0.7"), (WirelessDevice{"10.0.0.7", "B", 9000, "", kNow + 34}));
  // 35 s later it is new again.
  EXPECT_TRUE(announce("10.0.0.7", R"({"app":"Mirtal"})", kNow + 69));
}

TEST_F(Announcements, HoldsAtMost32) {
  for (int i = 1; i <= 32; ++i)
    ASSERT_TRUE(announce("10.0.1." + std::to_string(i), R"({"app":"Mirtal"})"));
  // A 33rd is reported but not stored; a known one is still refreshed.
  EXPECT_TRUE(announce("10.0.2.1", R"({"app":"Mirtal"})", kNow + 1));
  EXPECT_FALSE(stored("10.0.2.1"));
  EXPECT_FALSE(announce("10.0.1.5", R"({"app":"Mirtal","device":"N"})", kNow + 1));
  EXPECT_EQ(stored("10.0.1.5")->device, "N");
  EXPECT_EQ(manager_.devices->value.size(), 32u);
  // Once the others go stale, room again.
  EXPECT_TRUE(announce("10.0.2.1", R"({"app":"Mirtal"})", kNow + 35));
  EXPECT_TRUE(stored("10.0.2.1"));
}

// The loop on a real socket: announcements from loopback addresses send the
// event for new phones only; a datagram longer than 4096 bytes is lost and
// the loop goes on.
TEST(DiscoveryLoop, ReceivesAnnouncements) {
  testing::TestApp test;
  std::mutex mutex;
  std::vector<std::string> events;
  test.app().events().add_sink([&](const bridge::Event& event) {
    std::lock_guard lock(mutex);
    if (event.name == "mirtal-status-changed") events.push_back(event.payload);
  });
  MirtalManager& manager = *test.app().states().find<MirtalManager>();
  std::promise<std::uint16_t> bound;
  runtime::Runtime& runtime = test.app().handle().runtime();
  // Port 0 lets the loop bind any free port, and the callback passes that port to the test through
  // the promise.
  runtime::spawn_detached(runtime.executor(), mirtal_discovery_loop(test.app().handle(), manager, 0,
                                                                    [&](std::uint16_t port) {
                                                                      bound.set_value(port);
                                                                    }));
  // This blocks until the loop has bound its socket, so no datagram is sent before anyone listens.
  const std::uint16_t port = bound.get_future().get();

  namespace ip = boost::asio::ip;
  boost::asio::io_context io;
  auto send_from = [&](const char* source, const std::string& bytes) {
    // Each sender binds its own loopback source address, so the loop sees distinct phone IPs.
    ip::udp::socket socket(io, ip::udp::endpoint(ip::make_address(source), 0));
    socket.send_to(boost::asio::buffer(bytes), {ip::make_address("127.0.0.1"), port});
  };
  // 5000 spaces plus the JSON exceed 4096 bytes, so this announcement must be lost.
  send_from("127.0.0.2", std::string(5000, ' ') + R"({"app":"Mirtal"})");
  send_from("127.0.0.3", R"({"app":"Mirtal","device":"Tres"})");
  send_from("127.0.0.3", R"({"app":"Mirtal","device":"Tres bis"})");
  send_from("127.0.0.4", R"({"app":"Mirtal","device":"Cuatro"})");
  auto count = [&] {
    std::lock_guard lock(mutex);
    return events.size();
  };
  for (int i = 0; i < 500 && count() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The extra 300 ms gives time for any stray third event to arrive before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::lock_guard lock(mutex);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[0].find(R"("ip":"127.0.0.3","device":"Tres")"), std::string::npos) << events[0];
  EXPECT_NE(events[1].find(R"("ip":"127.0.0.4","device":"Cuatro")"), std::string::npos)
      << events[1];
  EXPECT_EQ(events[1].find("127.0.0.2"), std::string::npos);
}

}  // namespace
}  // namespace olvane::mirtal
