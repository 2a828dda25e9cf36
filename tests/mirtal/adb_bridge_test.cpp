/*
 * Tests the adb helpers against a fake adb that is symlinked into temp folders and driven by
 * FAKE_ADB_* environment variables. The helpers cover finding adb, running it with a time limit,
 * building forward and reverse argument lists, and parsing the device list. Each case sets its
 * environment through an EnvironmentPatch, which is undone when the loop iteration ends. A last
 * smoke test uses a real adb if one is found and skips otherwise.
 */
#include "mirtal/adb_bridge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs/temp_tree.h"
#include "mirtal/environment_patch.h"
#include "platform/temp_dir.h"

namespace olvane::mirtal {
namespace {

namespace stdfs = std::filesystem;
using testing::EnvironmentPatch;
using testing::TempTree;

// OLVANE_FAKES_DIR is supplied by the build and gives the folder that holds the fake adb.
const stdfs::path kFakeAdb = stdfs::path(OLVANE_FAKES_DIR) / "adb";

// Each call links the fake under the name adb in a new folder. std::filesystem::create_symlink
// throws if that link already exists, so each folder is used once.
stdfs::path install_fake_adb(const stdfs::path& dir) {
  stdfs::create_directories(dir);
  stdfs::create_symlink(kFakeAdb, dir / "adb");
  return dir / "adb";
}

TEST(FindAdb, TakesTheFirstExecutableCandidate) {
  TempTree tree;
  const stdfs::path root = tree.root();
  // A folder named adb and a file that is not executable are passed over.
  stdfs::create_directories(root / "folder/adb");
  tree.file("plain/adb", "#!/bin/sh\n");
  const stdfs::path on_path = install_fake_adb(root / "bin");
  const stdfs::path local = install_fake_adb(root / "local/Android/Sdk/platform-tools");
  const stdfs::path sdk = install_fake_adb(root / "sdk/platform-tools");
  const stdfs::path home = install_fake_adb(root / "home/Android/Sdk/platform-tools");
  // The "::" leaves an empty PATH entry between two folders that hold no usable adb, and the
  // search must get past it.
  const std::string dirs = (root / "folder").string() + "::" + (root / "plain").string();

  struct Case {
    const char* name;
    std::optional<std::string> path, localappdata, android_home, home;
    std::optional<stdfs::path> found;
  };
  // Each case unsets the source that won in the case before it, which gives the search order. That
  // order is PATH first, then LOCALAPPDATA/Android/Sdk/platform-tools, then
  // ANDROID_HOME/platform-tools, then HOME/Android/Sdk/platform-tools.
  const Case cases[] = {
      {"PATH, after a folder and a plain file", dirs + ":" + (root / "bin").string(),
       (root / "local").string(), (root / "sdk").string(), (root / "home").string(), on_path},
      {"PATH unset: LOCALAPPDATA", std::nullopt, (root / "local").string(), (root / "sdk").string(),
       (root / "home").string(), local},
      {"ANDROID_HOME", dirs, std::nullopt, (root / "sdk").string(), (root / "home").string(), sdk},
      {"the home SDK", dirs, std::nullopt, std::nullopt, (root / "home").string(), home},
      {"absent", dirs, std::nullopt, std::nullopt, (root / "nowhere").string(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvironmentPatch env{{"PATH", c.path},
                         {"LOCALAPPDATA", c.localappdata},
                         {"ANDROID_HOME", c.android_home},
                         {"HOME", c.home}};
    const auto found = find_adb();
    // find_adb's result is turned into an optional path so that a missing adb compares equal to
    // nullopt.
    EXPECT_EQ(found ? std::optional<stdfs::path>(*found) : std::nullopt, c.found);
  }
}

TEST(RunAdb, ReportsOutputAndFailures) {
  struct Case {
    const char* name;
    std::optional<std::string> stdout_text, stderr_text, exit_code, hang;
    Result<std::string> expected;
  };
  // The escapes in these texts are passed literally to the fake. On success, standard error is
  // ignored and standard output is kept as it is, except that an invalid byte becomes U+FFFD (EF
  // BF BD). On failure, standard output is dropped and standard error is trimmed. With no message
  // at all a fixed text is used, and a run that goes past the limit is stopped with its own text.
  const Case cases[] = {
      {"success keeps the output untrimmed", "List of devices attached\n\n", "noise", "0",
       std::nullopt, std::string("List of devices attached\n\n")},
      {"bad UTF-8 is replaced", "a\\xffb", std::nullopt, "0", std::nullopt,
       std::string("a\xEF\xBF\xBD"
                   "b")},
      {"standard error, trimmed", "dropped", "error: no devices/emulators found\\n", "1",
       std::nullopt, fail("error: no devices/emulators found")},
      {"no message", std::nullopt, std::nullopt, "1", std::nullopt, fail("adb devolvió un error")},
      {"hangs past its time", std::nullopt, std::nullopt, "0", "30",
       fail("No se pudo ejecutar adb: adb no terminó en el tiempo límite y se detuvo")},
  };
  TempTree tree;
  const stdfs::path adb = install_fake_adb(tree.root() / "bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvironmentPatch env{{"FAKE_ADB_STDOUT", c.stdout_text},
                         {"FAKE_ADB_STDERR", c.stderr_text},
                         {"FAKE_ADB_EXIT", c.exit_code},
                         {"FAKE_ADB_HANG", c.hang}};
    const auto started = std::chrono::steady_clock::now();
    // The 400 ms limit is far below the 30 s hang, so the hang case can only pass if run_adb stops
    // the process.
    const auto result = run_adb(adb, {"devices"}, std::chrono::milliseconds(400));
    // Ten seconds bounds every case, which shows the hung fake was stopped and not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    if (c.expected) {
      ASSERT_TRUE(result) << result.error().text;
      EXPECT_EQ(*result, *c.expected);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().text, c.expected.error().text);
    }
  }
}

TEST(RunAdb, AProgramThatCannotStartIsNamedInTheText) {
  const auto result = run_adb("/nonexistent/adb", {"devices"});
  ASSERT_FALSE(result);
  // The text combines a fixed prefix with the system's message and error number for a missing
  // program.
  EXPECT_EQ(result.error().text,
            "No se pudo ejecutar adb: No existe el archivo o la carpeta (os error 2)");
}

// adb forks its server on first use: the server must not inherit our
// sockets or pipes, so nothing of ours above standard error reaches adb.
TEST(RunAdb, PassesTheArgumentsAndNoDescriptorOfOurs) {
  TempTree tree;
  const stdfs::path adb = install_fake_adb(tree.root() / "bin");
  int ours[2];
  // ours[1] is left open in this process, so adb would see it unless run_adb keeps it out of the
  // child.
  ASSERT_EQ(::pipe(ours), 0);  // inheritable on purpose
  const stdfs::path log = tree.root() / "argv.log";
  EnvironmentPatch env{{"FAKE_ADB_LOG", log.string()},
                       {"FAKE_ADB_PROBE_FD", std::to_string(ours[1])}};
  // The serial's leading space is kept: the log shows " emulator-5554" passed unchanged.
  const auto result = run_adb(adb, adb_forward_args(" emulator-5554", 8787));
  ::close(ours[0]);
  ::close(ours[1]);
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(*result, "fd " + std::to_string(ours[1]) + " closed\n");
  // The log separates arguments with '|', so this line shows the exact argument list of the
  // forward.
  EXPECT_EQ(testing::read_file(log), "-s| emulator-5554|forward|tcp:8787|tcp:8787\n");
}

TEST(AdbArguments, SerialPairOnlyWhenGiven) {
  struct Case {
    std::vector<std::string> args, expected;
  };
  // A forward maps the same TCP port on both sides; "-s serial" comes first only when a serial is
  // given.
  const Case cases[] = {
      {adb_forward_args(std::nullopt, 8787), {"forward", "tcp:8787", "tcp:8787"}},
      {adb_forward_args("R58M", 1024), {"-s", "R58M", "forward", "tcp:1024", "tcp:1024"}},
      {adb_reverse_args("R58M", 8790), {"-s", "R58M", "reverse", "tcp:8790", "tcp:8790"}},
      {adb_reverse_remove_args(std::nullopt, 8789), {"reverse", "--remove", "tcp:8789"}},
      {adb_reverse_remove_args("R58M", 8790), {"-s", "R58M", "reverse", "--remove", "tcp:8790"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.args, c.expected);
}

TEST(ParseUsbDevices, ReadsTheDeviceList) {
  struct Case {
    const char* name;
    std::string output;
    std::vector<UsbDevice> expected;
  };
  // Cases cover CR LF line endings, underscores in a model becoming spaces, and the serial
  // standing in when no model token is present. The first line is always skipped as a header,
  // lines with fewer than two tokens are dropped, and devices keep their order in the output.
  const Case cases[] = {
      {"model token",
       "List of devices attached\r\n"
       "emulator-5554          device product:sdk model:Pixel_7 device:emu transport_id:1\r\n",
       {{"emulator-5554", "Pixel 7", "device"}}},
      {"no model: the serial",
       "List of devices attached\nR58M unauthorized usb:1-1\n",
       {{"R58M", "R58M", "unauthorized"}}},
      {"last model wins, an empty one stays",
       "header\nA device model:X model:\n",
       {{"A", "", "device"}}},
      {"header only, blank and one-token lines", "List of devices attached\n\n   \nlonely\n\n", {}},
      {"two in order", "h\nB offline\nA device\n", {{"B", "B", "offline"}, {"A", "A", "device"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_usb_devices(c.output), c.expected);
  }
}

// Debian's adb, for real: it starts its server, lists no phone here, and the
// server is stopped again.
TEST(ScanUsbDevices, RealAdbSmoke) {
  // This smoke test starts a real adb server, checks the header of its device list, and runs
  // kill-server so no server is left running.
  const auto adb = find_adb();
  if (!adb) GTEST_SKIP() << "adb is not installed";
  const auto output = run_adb(*adb, {"devices", "-l"});
  ASSERT_TRUE(output) << output.error().text;
  EXPECT_TRUE(output->starts_with("List of devices attached")) << *output;
  (void)scan_usb_devices(*adb);
  (void)run_adb(*adb, {"kill-server"});
}

}  // namespace
}  // namespace olvane::mirtal
