// The entry commands through the command bridge, on a real temporary folder
// mapped to D:.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "platform/stand_ins.h"
#include "platform/temp_dir.h"

namespace olvane::fs {
namespace {

namespace stdfs = std::filesystem;
using olvane::testing::read_file;
using olvane::testing::ScopedEnv;
using olvane::testing::StandIns;
using olvane::testing::TempDir;
using olvane::testing::TestApp;
using olvane::testing::write_file;

// Members are built in declaration order, so root_ exists before its path feeds the D: mapping of
// app_.
class EntryCommands : public ::testing::Test {
 protected:
  EntryCommands()
      : app_(std::nullopt, platform::PathMap::from_drives_text("D:=" + root_.path().string())) {}

  // The reply body, failures prefixed with "error: ".
  std::string call(const std::string& command, const nlohmann::json& args) {
    const auto reply = app_.call(command, args.dump());
    return reply->ok ? reply->body : "error: " + reply->body;
  }
  static nlohmann::json entry(const std::string& body) { return nlohmann::json::parse(body); }

  TempDir root_;
  TestApp app_;
};

TEST_F(EntryCommands, CreateFolder) {
  write_file(root_ / "file.txt", "x");
  stdfs::create_directory(root_ / "existing");
  struct Case {
    std::string parent, name, reply_path;
    std::string made;  // the folder that must exist afterwards
  };
  // Names are trimmed, and an existing folder is not an error. A backslash inside the name makes
  // nested folders, and missing parents are created. The reply path joins the parent and the
  // trimmed name.
  const Case cases[] = {
      {"D:\\", "Nueva carpeta", "D:\\Nueva carpeta", "Nueva carpeta"},
      {"D:\\", "  rodeada \t", "D:\\rodeada", "rodeada"},
      {"D:\\", "existing", "D:\\existing", "existing"},
      {"D:\\", "sub\\inner", "D:\\sub\\inner", "sub/inner"},
      {"D:\\missing\\parent", "leaf", "D:\\missing\\parent\\leaf", "missing/parent/leaf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent + " + " + c.name);
    const auto body = call("create_folder", {{"parent", c.parent}, {"name", c.name}});
    ASSERT_FALSE(body.starts_with("error")) << body;
    EXPECT_EQ(entry(body)["path"], c.reply_path);
    EXPECT_EQ(entry(body)["is_dir"], true);
    EXPECT_EQ(entry(body)["category"], "folder");
    EXPECT_TRUE(stdfs::is_directory(root_ / c.made));
  }
  // A name of only whitespace is refused before any file system call. A name taken by a file and a
  // parent path through a file each give the number-tagged texts. file.txt keeps its content.
  EXPECT_EQ(call("create_folder", {{"parent", "D:\\"}, {"name", " \t "}}),
            "error: El nombre de carpeta no puede estar vacío");
  EXPECT_EQ(call("create_folder", {{"parent", "D:\\"}, {"name", "file.txt"}}),
            "error: No se pudo crear carpeta: Ya existe un archivo o carpeta con ese nombre (os "
            "error 17)");
  EXPECT_EQ(call("create_folder", {{"parent", "D:\\file.txt\\x"}, {"name", "y"}}),
            "error: No se pudo crear carpeta: No es una carpeta (os error 20)");
  EXPECT_EQ(read_file(root_ / "file.txt"), "x");
}

TEST_F(EntryCommands, CreateFile) {
  write_file(root_ / "kept.txt", "content");
  stdfs::create_symlink(root_ / "outside.txt", root_ / "dangling.txt");
  // Surrounding spaces are trimmed but letter case is kept. The new file is empty and its category
  // comes from the .MD extension.
  const auto body = call("create_file", {{"parent", "D:\\"}, {"name", "  Notas.MD "}});
  ASSERT_FALSE(body.starts_with("error")) << body;
  EXPECT_EQ(entry(body)["name"], "Notas.MD");
  EXPECT_EQ(entry(body)["size"], 0);
  EXPECT_EQ(entry(body)["category"], "document");
  EXPECT_EQ(stdfs::file_size(root_ / "Notas.MD"), 0u);

  struct Case {
    std::string parent, name, text;
  };
  // " kept.txt" trims to an existing name and gets its own message. A missing parent is not
  // created. The dangling link is refused, and its target is not created either, as the checks
  // after the loop confirm.
  const Case cases[] = {
      {"D:\\", "   ", "El nombre de archivo no puede estar vacío"},
      {"D:\\", " kept.txt", "Ya existe 'kept.txt' en esta carpeta"},
      {"D:\\missing", "a.txt",
       "No se pudo crear archivo: No existe el archivo o la carpeta (os error 2)"},
      // A dangling link is no existing entry, but nothing is created through it.
      {"D:\\", "dangling.txt",
       "No se pudo crear archivo: Ya existe un archivo o carpeta con ese nombre (os error 17)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call("create_file", {{"parent", c.parent}, {"name", c.name}}), "error: " + c.text);
  }
  EXPECT_EQ(read_file(root_ / "kept.txt"), "content");
  EXPECT_FALSE(stdfs::exists(root_ / "missing"));
  EXPECT_FALSE(stdfs::exists(root_ / "outside.txt"));
}

TEST_F(EntryCommands, RenameEntry) {
  write_file(root_ / "Informe.txt", "report");
  // A rename that changes only letter case succeeds, with the new name trimmed.
  const auto body =
      call("rename_entry", {{"path", "D:\\Informe.txt"}, {"newName", " informe.TXT "}});
  ASSERT_FALSE(body.starts_with("error")) << body;
  EXPECT_EQ(entry(body)["name"], "informe.TXT");
  EXPECT_EQ(entry(body)["path"], "D:\\informe.TXT");
  EXPECT_EQ(read_file(root_ / "informe.TXT"), "report");
  EXPECT_FALSE(stdfs::exists(root_ / "Informe.txt"));

  write_file(root_ / "other.txt", "other");
  write_file(root_ / "Other.TXT", "second other");  // apart from other.txt on Linux
  struct Case {
    std::string path, new_name, text;
  };
  // The drive root has no parent to rename within. Renaming onto other.txt or onto the distinct
  // Other.TXT is refused, and every file keeps its content.
  const Case cases[] = {
      {"D:\\informe.TXT", "  ", "El nuevo nombre no puede estar vacío"},
      {"D:\\", "x", "No se pudo determinar la carpeta padre"},
      {"D:\\informe.TXT", "other.txt", "Ya existe 'other.txt'"},
      {"D:\\other.txt", "Other.TXT", "Ya existe 'Other.TXT'"},
      {"D:\\missing.txt", "found.txt",
       "No se pudo renombrar: No existe el archivo o la carpeta (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " -> " + c.new_name);
    EXPECT_EQ(call("rename_entry", {{"path", c.path}, {"newName", c.new_name}}),
              "error: " + c.text);
  }
  EXPECT_EQ(read_file(root_ / "informe.TXT"), "report");
  EXPECT_EQ(read_file(root_ / "other.txt"), "other");
  EXPECT_EQ(read_file(root_ / "Other.TXT"), "second other");
}

TEST_F(EntryCommands, OpenInTerminalStartsInTheFolder) {
  // StandIns puts a recording program named x-terminal-emulator first on PATH. With TERMINAL
  // unset, that program is the one expected to start.
  StandIns bin;
  bin.add("x-terminal-emulator");
  ScopedEnv path("PATH", bin.folder() + ":/usr/bin:/bin");
  ScopedEnv terminal("TERMINAL", std::nullopt);
  stdfs::create_directory(root_ / "it's here");
  write_file(root_.path() / "it's here" / "a.txt", "x");
  // A folder opens in itself and a file opens in its containing folder; the apostrophe checks
  // quoting of the folder name.
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\it's here", root_ / "it's here"},
      {"D:\\it's here\\a.txt", root_ / "it's here"},
  };
  for (const auto& [windows_path, folder] : cases) {
    SCOPED_TRACE(windows_path);
    // Removing the previous record lets wait_for see only this call's launch.
    stdfs::remove(bin.folder() + "/x-terminal-emulator.record");
    EXPECT_EQ(call("open_in_terminal", {{"path", windows_path}}), "null");
    const auto record = bin.wait_for("x-terminal-emulator");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->working_folder, folder);
  }
  EXPECT_EQ(call("open_in_terminal", {{"path", "D:\\missing"}}),
            "error: No se pudo abrir terminal: No existe el archivo o la carpeta (os error 2)");
}

TEST_F(EntryCommands, OpenInVscodePassesThePathAsOneArgument) {
  StandIns bin;
  bin.add("code");
  ScopedEnv path("PATH", bin.folder() + ":/usr/bin:/bin");
  // The name is full of shell metacharacters. The checks expect it to arrive as one argument equal
  // to the real path, and expect no file made by the embedded touch.
  const std::string name = R"(a & b | c ; d $(touch pwned) "q" ^ %x%)";
  stdfs::create_directory(root_ / name);
  EXPECT_EQ(call("open_in_vscode", {{"path", "D:\\" + name}}), "null");
  const auto record = bin.wait_for("code");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->args, std::vector<std::string>{root_ / name});
  EXPECT_FALSE(stdfs::exists(record->working_folder + "/pwned"));

  // PATH now names a folder holding no code program, so the launch fails as not found.
  ScopedEnv no_code("PATH", bin.folder() + "/nothing");
  EXPECT_EQ(call("open_in_vscode", {{"path", "D:\\"}}),
            "error: No se pudo abrir VS Code: No existe el archivo o la carpeta (os error 2)");
}

TEST_F(EntryCommands, OpenAndPropertiesOfAMissingPathFail) {
  // The bus address points at a socket that does not exist, so no desktop service can answer.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_ / "no-bus"));
  const std::pair<std::string, std::string> cases[] = {
      {"open_entry", "No se pudo abrir: No existe el archivo o la carpeta (os error 2)"},
      {"show_properties",
       "Error al abrir propiedades: No existe el archivo o la carpeta (os error 2)"},
  };
  for (const auto& [command, text] : cases) {
    SCOPED_TRACE(command);
    EXPECT_EQ(call(command, {{"path", "D:\\missing.txt"}}), "error: " + text);
    // A missing file on a mapped drive and a path on the unmapped Q: give the same text.
    EXPECT_EQ(call(command, {{"path", "Q:\\unmapped.txt"}}), "error: " + text);
  }
  write_file(root_ / "a.txt", "x");
  // An existing file gets past the path check but finds no file manager to show its properties.
  EXPECT_EQ(call("show_properties", {{"path", "D:\\a.txt"}}),
            "error: Error al abrir propiedades: Ningún administrador de archivos ofrece una "
            "ventana de propiedades");
}

}  // namespace
}  // namespace olvane::fs
