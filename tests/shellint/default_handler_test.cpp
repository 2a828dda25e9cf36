// The folder-handler registration: the registry values it writes, the status
// it reads back, and mimeapps.list, where only Olvane's own entries come and
// go. Each test has a private home, data and configuration folder.
#include "shellint/default_handler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mcp/mcp_fixture.h"
#include "platform/key_store.h"

namespace olvane::shellint {
namespace {

namespace stdfs = std::filesystem;

// Each test gets its own fixture. The helpers below build every path from home_, so the registry
// file, the configuration folder and the program path never leave that test's home.
class DefaultHandler : public ::testing::Test {
 protected:
  stdfs::path config() const { return home_.home() / "config"; }
  std::string program() const { return (home_.home() / "bin" / "olvane").string(); }
  // This relies on to_windows giving a value for the program path. The expected registry data is
  // built from this converted form, not from the Linux path.
  std::string windows_program() const { return *drives_.to_windows(program()); }
  // Reads the whole mimeapps.list into a string. If the file does not exist, nothing is read and
  // the result is empty.
  std::string mimeapps() const {
    std::ifstream in(config() / "mimeapps.list");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void write_mimeapps(const std::string& text) const {
    home_.write(config() / "mimeapps.list", text);
  }
  // Each call opens a fresh KeyStore at key_store_path, so every read sees what the code under
  // test last wrote to the store.
  platform::KeyStore store() const { return platform::KeyStore(*platform::key_store_path()); }

  testing::ScopedHome home_;
  const platform::PathMap drives_;
};

// Before registering, another program owns inode/directory and an unrelated text/plain line
// exists. Registering must put Olvane in front of the other program without dropping either line.
TEST_F(DefaultHandler, RegisteringWritesTheValuesAndTakesFolders) {
  write_mimeapps(
      "[Default Applications]\ninode/directory=otro.desktop\ntext/plain=editor.desktop\n");
  const auto status = set_default_file_explorer(drives_, program(), true);
  ASSERT_TRUE(status) << status.error().text;
  // The open command is the quoted Windows path of the program followed by a quoted "%1".
  const std::string open = "\"" + windows_program() + "\" \"%1\"";
  EXPECT_EQ(*status, (DefaultExplorerStatus{true, windows_program(), open, false}));

  struct Value {
    const char* key;
    const char* name;
    std::string data;
  };
  // Folder and Directory each get the open command plus an empty DelegateExecute value. The
  // folder-background menu item gets a label, an icon (index 0 of the executable) and a command
  // that takes "%V" instead of "%1".
  const Value values[] = {
      {R"(Software\Classes\Folder\shell\open\command)", "", open},
      {R"(Software\Classes\Folder\shell\open\command)", "DelegateExecute", ""},
      {R"(Software\Classes\Directory\shell\open\command)", "", open},
      {R"(Software\Classes\Directory\shell\open\command)", "DelegateExecute", ""},
      {R"(Software\Classes\Directory\Background\shell\OlvaneOpen)", "", "Abrir aquí con Olvane"},
      {R"(Software\Classes\Directory\Background\shell\OlvaneOpen)", "Icon",
       "\"" + windows_program() + "\",0"},
      {R"(Software\Classes\Directory\Background\shell\OlvaneOpen\command)", "",
       "\"" + windows_program() + "\" \"%V\""},
  };
  for (const Value& value : values) {
    // The key and value name are traced so a failing row says which value was wrong.
    SCOPED_TRACE(std::string(value.key) + " " + value.name);
    EXPECT_EQ(store().get_string(value.key, value.name), value.data);
  }
  const std::string entry = (home_.home() / "data" / "applications" / "olvane.desktop").string();
  EXPECT_TRUE(stdfs::exists(entry));
  // Olvane's entry goes first and the previous handler stays after it, in a semicolon-terminated
  // list.
  EXPECT_NE(mimeapps().find("inode/directory=olvane.desktop;otro.desktop;"), std::string::npos)
      << mimeapps();

  // Unregistering gives folders back and keeps every other program's entry.
  const auto back = set_default_file_explorer(drives_, program(), false);
  ASSERT_TRUE(back);
  // After unregistering, no command is reported any more, but the program path is still filled in.
  EXPECT_EQ(*back, (DefaultExplorerStatus{false, windows_program(), std::nullopt, false}));
  EXPECT_EQ(
      store().get_string(R"(Software\Classes\Directory\Background\shell\OlvaneOpen\command)", ""),
      std::nullopt);
  EXPECT_FALSE(stdfs::exists(entry));
  const std::string after = mimeapps();
  // Every mention of olvane.desktop is gone, the earlier folder handler is back on its own, and
  // text/plain is untouched.
  EXPECT_EQ(after.find("olvane.desktop"), std::string::npos) << after;
  EXPECT_NE(after.find("inode/directory=otro.desktop"), std::string::npos) << after;
  EXPECT_NE(after.find("text/plain=editor.desktop"), std::string::npos) << after;
}

TEST_F(DefaultHandler, StatusReadsWhatIsRegistered) {
  struct Case {
    const char* name;
    std::optional<std::string> command;
    const char* folder_default;
    bool is_default;
  };
  const Case cases[] = {
      {"nothing registered", std::nullopt, "otro.desktop", false},
      {"another program's command", R"("C:\usr\bin\nautilus" "%1")", "olvane.desktop", false},
      {"another copy, in capitals", R"("C:\OPT\OLVANE" "%1")", "olvane.desktop", true},
      {"ours, but folders go elsewhere", R"("C:\opt\olvane" "%1")", "otro.desktop", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)store().delete_tree("Software");
    if (c.command) {
      ASSERT_TRUE(
          store().set_string(R"(software\classes\folder\shell\open\command)", "", *c.command));
    }
    write_mimeapps(std::string("[Default Applications]\ninode/directory=") + c.folder_default +
                   "\n");
    const DefaultExplorerStatus status = default_explorer_status(drives_, program());
    EXPECT_EQ(status.registered_command, c.command);
    EXPECT_EQ(status.is_default, c.is_default);
  }
}

TEST_F(DefaultHandler, InstalledCopiesAndFailures) {
  struct Case {
    std::string program;
    bool installed;
  };
  // Copies in /usr/bin, under /opt/olvane and in ~/.local/bin count as installed. One in a
  // download folder of the home does not.
  const Case cases[] = {{"/usr/bin/olvane", true},
                        {"/opt/olvane/olvane", true},
                        {(home_.home() / ".local" / "bin" / "olvane").string(), true},
                        {(home_.home() / "Descargas" / "olvane").string(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(default_explorer_status(drives_, c.program).is_installed_copy, c.installed);
  }
  // When the program path cannot be found, the status reports an empty path, and registering fails
  // with the OS error wrapped in the message.
  const OsResult<std::string> unknown = os_error(ENOENT);
  EXPECT_EQ(default_explorer_status(drives_, unknown).current_exe, "");
  EXPECT_EQ(set_default_file_explorer(drives_, unknown, true).error().text,
            "No se pudo ubicar olvane.exe: No existe el archivo o la carpeta (os error 2)");

  // The configuration folder cannot be made: a file stands where it would go.
  home_.write(config(), "not a folder");
  EXPECT_EQ(
      set_default_file_explorer(drives_, program(), true).error().text,
      R"(No se pudo escribir clave HKCU\Software\Classes\Folder\shell\open\command: WIN32_ERROR(3))");
}

TEST(DefaultHandlerEntry, StartsTheProgramWithTheFolderUri) {
  struct Case {
    const char* program;
    const char* exec;
  };
  const Case cases[] = {{"/opt/olvane/olvane", R"(Exec="/opt/olvane/olvane" %U)"},
                        {"/home/a b/100%/$x", R"(Exec="/home/a b/100%%/\\$x" %U)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string entry = handler_desktop_entry(c.program);
    EXPECT_NE(entry.find(std::string(c.exec) + "\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=inode/directory;\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace olvane::shellint
