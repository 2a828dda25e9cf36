/*
 * Tests the functions that start outside programs: open_terminal, open_in_code,
 * open_with_default_application and show_item_properties. Each test puts programs added to
 * StandIns first on PATH, or points the XDG and D-Bus variables somewhere private through
 * ScopedEnv. It then reads the record a started program leaves to check its arguments, working
 * folder and standard streams. The failing cases check the error code returned when no program,
 * target or bus can be found.
 */
#include "platform/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/stand_ins.h"
#include "platform/temp_dir.h"

namespace olvane::platform {
namespace {

namespace stdfs = std::filesystem;
using olvane::testing::ScopedEnv;
using olvane::testing::StandIns;
using olvane::testing::TempDir;
using olvane::testing::write_file;

TEST(OpenTerminal, StartsTheFirstTerminalFoundInTheFolder) {
  struct Case {
    const char* what;
    std::optional<std::string> terminal_variable;
    std::vector<std::string> installed;
    std::string expected;
  };
  // These cases fix the search order. A non-empty $TERMINAL that is on PATH wins. An empty or
  // missing one is passed over for the other names, with gnome-terminal and konsole tried before
  // xterm.
  const Case cases[] = {
      {"$TERMINAL first", "my-term", {"my-term", "x-terminal-emulator", "xterm"}, "my-term"},
      {"empty $TERMINAL", "", {"x-terminal-emulator"}, "x-terminal-emulator"},
      {"$TERMINAL missing", "gone", {"gnome-terminal", "xterm"}, "gnome-terminal"},
      {"konsole before xterm", std::nullopt, {"xterm", "konsole"}, "konsole"},
      {"xterm last", std::nullopt, {"xterm"}, "xterm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandIns bin;
    for (const auto& program : c.installed) bin.add(program);
    TempDir work;
    // The folder name holds quotes and an ampersand, so any quoting of the folder into a command
    // line would show up as a wrong working folder.
    const std::string folder = work / "it's a \"folder\" & more";
    stdfs::create_directory(folder);
    // The StandIns folder comes first, so the names added to it are found before any installed
    // program of the same name.
    ScopedEnv path("PATH", bin.folder() + ":/usr/bin:/bin");
    ScopedEnv terminal("TERMINAL", c.terminal_variable);
    ASSERT_TRUE(open_terminal(folder));
    const auto record = bin.wait_for(c.expected);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->working_folder, folder);
    // The terminal gets no arguments. The folder reaches it only as its working folder, and both
    // stdin and stdout point at /dev/null.
    EXPECT_TRUE(record->args.empty());
    EXPECT_EQ(record->stdin_target, "/dev/null");
    EXPECT_EQ(record->stdout_target, "/dev/null");
    // Only the expected terminal may run. A record from any other means the search went on after a
    // match.
    for (const auto& program : c.installed) {
      if (program != c.expected) {
        EXPECT_FALSE(bin.ran(program)) << program;
      }
    }
  }
}

TEST(OpenTerminal, FailsWhenNothingCanStart) {
  StandIns bin;
  TempDir work;
  ScopedEnv path("PATH", bin.folder());
  ScopedEnv terminal("TERMINAL", std::nullopt);
  struct Case {
    std::string folder;
    std::errc error;
  };
  write_file(work / "file.txt", "x");
  // PATH holds only an empty StandIns folder, so even the existing folder fails, for want of a
  // terminal, with the same code as a missing folder. A plain file gives not_a_directory instead.
  const Case cases[] = {
      {work.path().string(), std::errc::no_such_file_or_directory},  // no terminal
      {work / "missing", std::errc::no_such_file_or_directory},
      {work / "file.txt", std::errc::not_a_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    auto opened = open_terminal(c.folder);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.error);
  }
}

TEST(OpenInCode, PassesThePathAsOneArgument) {
  StandIns bin;
  bin.add("code");
  TempDir work;
  ScopedEnv path("PATH", bin.folder() + ":/usr/bin:/bin");
  // The first path holds shell operators, a command substitution and quotes. It must arrive
  // unchanged as a single argument, and the checks after the loop prove its touch never ran in the
  // current folder or in the work folder.
  const std::string cases[] = {
      work / R"(a & b | c ; d $(touch pwned) "quoted" 'single' `tick` %PATH% \back)",
      work / "plain",
      work / "-starts-with-dash",
  };
  for (const std::string& target : cases) {
    SCOPED_TRACE(target);
    // Removing the last record makes wait_for see only the start from this round.
    stdfs::remove(bin.folder() + "/code.record");
    ASSERT_TRUE(open_in_code(target));
    const auto record = bin.wait_for("code");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, std::vector<std::string>{target});
  }
  EXPECT_FALSE(stdfs::exists("pwned"));
  EXPECT_FALSE(stdfs::exists(work / "pwned"));
}

TEST(OpenInCode, ReportsAMissingCode) {
  StandIns bin;
  ScopedEnv path("PATH", bin.folder());
  // PATH holds only an empty folder, so there is no "code" to start and the error is
  // no_such_file_or_directory.
  auto opened = open_in_code("/tmp");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), std::errc::no_such_file_or_directory);
}

// gio open with a stand-in default application for text files and https
// addresses, declared in a private XDG configuration.
TEST(OpenWithDefaultApplication, HandsTheTargetToTheDefaultApplication) {
  StandIns bin;
  bin.add("opener");
  TempDir xdg;
  stdfs::create_directories(xdg.path() / "data" / "applications");
  stdfs::create_directories(xdg.path() / "config");
  write_file(xdg.path() / "data" / "applications" / "olvane-opener.desktop",
             "[Desktop Entry]\nType=Application\nName=Opener\nExec=" + bin.folder() +
                 "/opener %u\nMimeType=text/plain;x-scheme-handler/https;\n");
  write_file(xdg.path() / "config" / "mimeapps.list",
             "[Default Applications]\ntext/plain=olvane-opener.desktop\n"
             "x-scheme-handler/https=olvane-opener.desktop\n");
  ScopedEnv data("XDG_DATA_HOME", xdg / "data");
  ScopedEnv config("XDG_CONFIG_HOME", xdg / "config");
  // The session bus points at a socket that does not exist, so no running desktop session can take
  // part in the open.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  write_file(xdg / "notes.txt", "hello");

  struct Case {
    std::string target;
    std::string received;
  };
  // Each target arrives as the only argument, in place of %u: the file as its plain path, and the
  // https address with its query and ampersand intact.
  const Case cases[] = {
      {xdg / "notes.txt", xdg / "notes.txt"},
      {"https://example.com/a?b=1&c=2", "https://example.com/a?b=1&c=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    stdfs::remove(bin.folder() + "/opener.record");
    auto opened = open_with_default_application(c.target);
    ASSERT_TRUE(opened) << opened.error().message();
    const auto record = bin.wait_for("opener");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, std::vector<std::string>{c.received});
  }
}

TEST(OpenWithDefaultApplication, FailsForWhatCannotBeOpened) {
  TempDir xdg;
  ScopedEnv data("XDG_DATA_HOME", xdg.path().string());
  ScopedEnv config("XDG_CONFIG_HOME", xdg.path().string());
  struct Case {
    std::string target;
    std::error_code error;
  };
  // A missing file, a relative name and a name starting with a dash give errc codes. A scheme that
  // no application handles gives LaunchError::kNoApplication.
  const Case cases[] = {
      {xdg / "missing.txt", std::make_error_code(std::errc::no_such_file_or_directory)},
      {"relative/name", std::make_error_code(std::errc::invalid_argument)},
      {"-x", std::make_error_code(std::errc::invalid_argument)},
      {"olvane-nothing-handles-this:thing", make_error_code(LaunchError::kNoApplication)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    auto opened = open_with_default_application(c.target);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.error);
  }
}

TEST(ShowItemProperties, FailsWithoutAFileManager) {
  TempDir dir;
  write_file(dir / "a.txt", "x");
  // The bus address names a socket that does not exist. A path that exists therefore fails with
  // kNoFileManager, while a missing path is reported as no_such_file_or_directory.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus"));
  auto missing = show_item_properties(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  auto no_bus = show_item_properties(dir / "a.txt");
  ASSERT_FALSE(no_bus);
  EXPECT_EQ(no_bus.error(), make_error_code(LaunchError::kNoFileManager));
}

}  // namespace
}  // namespace olvane::platform
