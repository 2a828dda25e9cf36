/*
 * Checks how build_mirtal_status combines the manager's session, its remembered wireless phones
 * and an optional adb scan into a MirtalStatus, and how that status is written in two ways.
 * write_mirtal_status emits keys in a fixed field order, while mirtal_status_value yields a JSON
 * value whose dump sorts the keys. Environment patches decide whether adb can be found: NoAdb
 * hides it, and one test links a fake adb whose output, exit code and argument log are set through
 * variables.
 */
#include "mirtal/mirtal_status.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <filesystem>

#include "fs/temp_tree.h"
#include "mirtal/environment_patch.h"
#include "mirtal/mirtal_manager.h"

namespace olvane::mirtal {
namespace {

namespace stdfs = std::filesystem;
using testing::EnvironmentPatch;
using testing::TempTree;

// Renders a status through the streaming writer so tests can compare exact text.
std::string written(const MirtalStatus& status) {
  olvane::json::Writer writer;
  write_mirtal_status(writer, status);
  return writer.take();
}

// adb is nowhere: PATH holds an empty folder, no SDK variables, HOME empty.
struct NoAdb {
  TempTree tree;
  // tree is declared above env because env points PATH and HOME at its root.
  EnvironmentPatch env{{"PATH", tree.root().string()},
                       {"LOCALAPPDATA", std::nullopt},
                       {"ANDROID_HOME", std::nullopt},
                       {"HOME", tree.root().string()}};
};

class MirtalStatusTest : public ::testing::Test {
 protected:
  // Adds or replaces a remembered phone keyed by its IP, named Pixel, on port 8787.
  void add_device(const std::string& ip, std::uint64_t last_seen) {
    manager_.devices->value[ip] = {ip, "Pixel", 8787, "", last_seen};
  }
  boost::asio::io_context io_;
  MirtalManager manager_{io_.get_executor()};
};

TEST_F(MirtalStatusTest, IdlePayloadWithoutAdb) {
  NoAdb no_adb;
  // The USB scan is asked for but no adb is found, so the device lists are empty and every session
  // field takes its idle value, with "Desconectado" as transport.
  EXPECT_EQ(written(build_mirtal_status(manager_, true)),
            R"({"connected":false,"device":null,"android_version":null,)"
            R"("transport":"Desconectado","base_url":null,"total_bytes":0,"used_bytes":0,)"
            R"("free_bytes":0,"file_count":0,"adb_available":false,"usb_devices":[],)"
            R"("wireless_devices":[]})");
}

TEST_F(MirtalStatusTest, ListsFreshPhonesByAddressText) {
  NoAdb no_adb;
  // With now at 1000000, a phone 34 seconds old is still fresh and one 35 seconds old is stale; a
  // time ahead of now counts as fresh.
  const std::uint64_t now = 1'000'000;
  add_device("192.168.1.9", now - 34);
  add_device("192.168.1.10", now);
  add_device("192.168.1.11", now - 35);
  add_device("192.168.1.12", now + 100);  // a clock that went back keeps it
  const MirtalStatus status = build_mirtal_status(manager_, false, now);
  std::vector<std::string> listed;
  for (const auto& device : status.wireless_devices) listed.push_back(device.ip);
  EXPECT_EQ(listed, (std::vector<std::string>{"192.168.1.10", "192.168.1.12", "192.168.1.9"}));
  // Building the status also removes the stale phone from the manager's map.
  EXPECT_FALSE(manager_.devices->value.contains("192.168.1.11"));
  EXPECT_EQ(written(status).substr(written(status).find("\"wireless_devices\"")),
            R"("wireless_devices":[{"ip":"192.168.1.10","device":"Pixel","port":8787,)"
            R"("usb_ip":"","last_seen_secs":1000000},{"ip":"192.168.1.12","device":"Pixel",)"
            R"("port":8787,"usb_ip":"","last_seen_secs":1000100},{"ip":"192.168.1.9",)"
            R"("device":"Pixel","port":8787,"usb_ip":"","last_seen_secs":999966}]})");
}

TEST_F(MirtalStatusTest, UsbScanOnlyWhenAskedAndAdbIsThere) {
  TempTree tree;
  stdfs::create_directories(tree.root() / "bin");
  stdfs::create_symlink(stdfs::path(OLVANE_FAKES_DIR) / "adb", tree.root() / "bin/adb");
  const stdfs::path log = tree.root() / "argv.log";
  EnvironmentPatch env{
      {"PATH", (tree.root() / "bin").string()},
      {"FAKE_ADB_LOG", log.string()},
      {"FAKE_ADB_STDOUT", "List of devices attached\\nR58M device model:Galaxy_S21\\n"}};
  // Without the scan, adb is found on PATH but never run, as the absent log shows.
  const MirtalStatus without = build_mirtal_status(manager_, false);
  EXPECT_TRUE(without.adb_available);
  EXPECT_TRUE(without.usb_devices.empty());
  EXPECT_FALSE(stdfs::exists(log));
  const MirtalStatus with = build_mirtal_status(manager_, true);
  // The text after model: comes out with underscores turned to spaces, and the state word is kept.
  EXPECT_EQ(with.usb_devices, (std::vector<UsbDevice>{{"R58M", "Galaxy S21", "device"}}));

  // A failing adb still counts as available but yields no devices.
  EnvironmentPatch failing{{"FAKE_ADB_EXIT", "1"}};
  const MirtalStatus failed = build_mirtal_status(manager_, true);
  EXPECT_TRUE(failed.adb_available);
  EXPECT_TRUE(failed.usb_devices.empty());
}

TEST_F(MirtalStatusTest, ConnectedPhoneAndItsSortedValue) {
  NoAdb no_adb;
  MirtalSession session;
  session.device = "Pixel 7";
  session.transport = "USB Turbo";
  session.base_url = "http://127.0.0.1:8787";
  session.total_bytes = 100;
  session.used_bytes = 60;
  session.free_bytes = 40;
  session.file_count = 3;
  manager_.session->value = session;
  // Seen now, so it is fresh and listed.
  add_device("10.0.0.2", unix_now_secs());
  const MirtalStatus status = build_mirtal_status(manager_, false);
  const std::string json = written(status);
  EXPECT_TRUE(json.starts_with(
      R"({"connected":true,"device":"Pixel 7","android_version":"",)"
      R"("transport":"USB Turbo","base_url":"http://127.0.0.1:8787","total_bytes":100,)"
      R"("used_bytes":60,"free_bytes":40,"file_count":3,"adb_available":false,)"))
      << json;
  // The value form sorts keys alphabetically, including inside each wireless entry.
  const std::string value = mirtal_status_value(status).dump();
  EXPECT_TRUE(value.starts_with(R"({"adb_available":false,"android_version":"",)"
                                R"("base_url":"http://127.0.0.1:8787","connected":true,)"
                                R"("device":"Pixel 7","file_count":3,)"))
      << value;
  EXPECT_NE(value.find(R"("wireless_devices":[{"device":"Pixel","ip":"10.0.0.2",)"
                       R"("last_seen_secs":)"),
            std::string::npos)
      << value;
}

}  // namespace
}  // namespace olvane::mirtal
