// delete_entries through the command bridge: permanent removal, and the
// desktop Trash judged by gio and trash-cli.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "operations_fixture.h"

namespace olvane::operations {
namespace {

using olvane::testing::json_list;
using olvane::testing::OperationsTest;
using olvane::testing::read_file;
using olvane::testing::run_quietly;
namespace stdfs = std::filesystem;

// Runs `command` through the shell and returns everything it prints on standard output, read line
// by line in pieces of at most 4095 characters. If popen fails, the pipe is null, the loop never
// runs and the result is empty. The deleter closes the pipe when the function returns.
std::string output_of(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 4096> chunk;
  while (pipe && fgets(chunk.data(), chunk.size(), pipe.get())) out += chunk.data();
  return out;
}

class Deletion : public OperationsTest {
 protected:
  // Points the desktop Trash at root/data for every test, so trashed entries land under data/Trash
  // inside the temporary tree. The outside tools reached through `env` look there too. The
  // destructor clears the variable again after each test.
  Deletion() { ::setenv("XDG_DATA_HOME", (root_.path() / "data").c_str(), 1); }
  ~Deletion() override { ::unsetenv("XDG_DATA_HOME"); }

  // Sends delete_entries with arguments shaped like {"paths":[...],"permanent":true}. The paths
  // are encoded by json_list.
  std::optional<bridge::Reply> remove(const std::vector<std::string>& paths, bool permanent) {
    return app_.call("delete_entries", R"({"paths":)" + json_list(paths) + R"(,"permanent":)" +
                                           (permanent ? "true" : "false") + "}");
  }
};

// An empty list is not an error in either mode, and the reply body is the JSON literal null.
TEST_F(Deletion, EmptyListSucceedsInBothModes) {
  for (const bool permanent : {true, false}) {
    SCOPED_TRACE(permanent);
    const auto reply = remove({}, permanent);
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(reply->body, "null");
  }
}

TEST_F(Deletion, PermanentRemovesTreesAndLinksButNotTheirTargets) {
  put("a.txt", "a");
  stdfs::create_directories(on_disk("tree/deep"));
  put("tree/deep/f.txt", "f");
  stdfs::create_directories(on_disk("kept"));
  put("kept/k.txt", "k");
  stdfs::create_directory_symlink(on_disk("kept"), on_disk("tree/link"));
  stdfs::create_directory_symlink(on_disk("kept"), on_disk("toplink"));
  const auto reply = remove({d("a.txt"), d("missing"), d("tree"), d("toplink")}, true);
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  EXPECT_FALSE(stdfs::exists(on_disk("a.txt")));
  EXPECT_FALSE(stdfs::exists(on_disk("tree")));
  // is_symlink is used because exists follows the link and would report on kept, which must stay.
  EXPECT_FALSE(stdfs::is_symlink(on_disk("toplink")));
  EXPECT_EQ(read_file(on_disk("kept/k.txt")), "k");
}

TEST_F(Deletion, TrashedEntriesAreListedAndRestoredByOutsideTools) {
  put("docs/informe final.txt", "texto");
  stdfs::create_directories(on_disk("docs/carpeta"));
  put("docs/carpeta/x.txt", "x");
  const auto reply = remove({d("docs/informe final.txt"), d("docs/carpeta")}, false);
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  EXPECT_FALSE(stdfs::exists(on_disk("docs/informe final.txt")));
  EXPECT_FALSE(stdfs::exists(on_disk("docs/carpeta")));
  // The .trashinfo file is named after the entry. Its Path line holds the original folder and the
  // percent-encoded name, so the space in "informe final.txt" becomes %20.
  const std::string info = read_file(on_disk("data/Trash/info/informe final.txt.trashinfo"));
  EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + on_disk("docs").string() +
                               "/informe%20final.txt\nDeletionDate="))
      << info;

  // A shell prefix that gives each outside tool the same Trash location. It is single-quoted
  // because the path may contain spaces.
  const std::string env = "XDG_DATA_HOME='" + (root_.path() / "data").string() + "' ";
  // gio lists the Trash only where its trash: backend (gvfs) runs.
  if (run_quietly(env + "gio trash --list") == 0) {
    const std::string listed = output_of(env + "gio trash --list 2>/dev/null");
    EXPECT_NE(listed.find("informe%20final.txt"), std::string::npos) << listed;
  }
  // Without trash-cli the test is skipped here, after the checks above have already run.
  if (run_quietly("command -v trash-list") != 0 || run_quietly("command -v trash-restore") != 0)
    GTEST_SKIP() << "trash-cli is not installed";
  const std::string listed = output_of(env + "trash-list 2>/dev/null");
  EXPECT_NE(listed.find(on_disk("docs/carpeta").string()), std::string::npos) << listed;
  // trash-restore is run from docs and answers its prompt from standard input. echo 0 chooses the
  // first entry it offers; a restored x.txt proves the entry was written in a form that trash-cli
  // can read.
  ASSERT_EQ(run_quietly("cd '" + on_disk("docs").string() + "' && echo 0 | " + env +
                        "trash-restore '" + on_disk("docs/carpeta").string() + "'"),
            0);
  EXPECT_EQ(read_file(on_disk("docs/carpeta/x.txt")), "x");
}

// Sending to the Trash is all or nothing. A failing path anywhere in the list, even after a.txt or
// before c.txt, leaves both files in place. The error text names the path that failed.
TEST_F(Deletion, TrashSendsNothingWhenAnyPathFails) {
  put("a.txt", "a");
  put("c.txt", "c");
  struct Case {
    std::vector<std::string> paths;
    std::string mentions;
  };
  const Case cases[] = {{{d("a.txt"), d("missing.txt"), d("c.txt")}, "missing.txt"},
                        {{d("a.txt"), "D:\\"}, "D:\\"},
                        {{d("a.txt"), "Z:\\nowhere"}, "Z:\\nowhere"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mentions);
    const auto reply = remove(c.paths, false);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_TRUE(reply->body.starts_with("No se pudo enviar a la Papelera de reciclaje: "))
        << reply->body;
    EXPECT_NE(reply->body.find(c.mentions), std::string::npos) << reply->body;
    EXPECT_TRUE(stdfs::exists(on_disk("a.txt")));
    EXPECT_TRUE(stdfs::exists(on_disk("c.txt")));
  }
}

// The user's profile folder is D:\home for these tests.
class GuardedDeletion : public Deletion {
 protected:
  // Saves the real HOME and points it at root/home, so the profile folder the guard protects is
  // D:\home. The destructor puts the saved value back, or unsets HOME if there was none.
  GuardedDeletion() {
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
    ::setenv("HOME", on_disk("home").c_str(), 1);
  }
  ~GuardedDeletion() override {
    if (saved_home_)
      ::setenv("HOME", saved_home_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }

 private:
  std::optional<std::string> saved_home_;
};

// Each refusal happens before anything is removed: a.txt, listed before the refused path, survives
// in both modes. Paths are normalized first, so D:\docs\..\.. climbs to the drive root and
// D:\x\..\home reaches the profile folder.
TEST_F(GuardedDeletion, DriveRootsAndTheProfileFolderAreNeverDeleted) {
  put("a.txt", "a");
  put("home/notes.txt", "n");
  stdfs::create_directory_symlink(on_disk("home"), on_disk("homelink"));
  // The test's root written as a C: path, for example /tmp/r becomes C:\tmp\r. The test expects it
  // to be refused as a drive root.
  std::string root_through_c = "C:" + root_.path().string();
  std::replace(root_through_c.begin(), root_through_c.end(), '/', '\\');
  const std::string root_text = "no se puede eliminar la raíz de una unidad";
  const std::string profile_text = "no se puede eliminar la carpeta personal del usuario";
  struct Case {
    std::string refused;  // the path named in the failure
    std::vector<std::string> paths;
    std::string permanent_text;
    std::string trash_text;
  };
  const Case cases[] = {
      {"D:\\", {"D:\\"}, root_text, "cannot move a drive root"},
      {"D:\\docs\\..\\..", {d("a.txt"), "D:\\docs\\..\\.."}, root_text, "cannot move a drive root"},
      {root_through_c, {d("a.txt"), root_through_c}, root_text, "cannot move a drive root"},
      {d("home"), {d("a.txt"), d("home")}, profile_text, "cannot move the user's profile folder"},
      {"D:\\x\\..\\home",
       {"D:\\x\\..\\home"},
       profile_text,
       "cannot move the user's profile folder"},
  };
  for (const bool permanent : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.refused + (permanent ? " permanently" : " to the Trash"));
      const auto reply = remove(c.paths, permanent);
      ASSERT_TRUE(reply);
      EXPECT_FALSE(reply->ok);
      // The two modes word the refusal differently. For example, permanent gives "Error eliminando
      // 'D:\': no se puede eliminar la raíz de una unidad", while the Trash mode appends " to the
      // Trash: 'D:\'" after its reason.
      if (permanent)
        EXPECT_EQ(reply->body, "Error eliminando '" + c.refused + "': " + c.permanent_text);
      else
        EXPECT_EQ(reply->body, "No se pudo enviar a la Papelera de reciclaje: " + c.trash_text +
                                   " to the Trash: '" + c.refused + "'");
      EXPECT_EQ(read_file(on_disk("a.txt")), "a");
      EXPECT_EQ(read_file(on_disk("home/notes.txt")), "n");
    }
  }
  // A link to the profile folder is only a link.
  const auto reply = remove({d("homelink")}, true);
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  EXPECT_FALSE(stdfs::is_symlink(on_disk("homelink")));
  EXPECT_EQ(read_file(on_disk("home/notes.txt")), "n");
}

// Leaving out permanent is rejected by the bridge's argument check, with the exact text shown
// below, before any deletion runs.
TEST_F(Deletion, PermanentIsRequired) {
  const auto reply = app_.call("delete_entries", R"({"paths":[]})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body,
            "invalid args `permanent` for command `delete_entries`: command delete_entries "
            "missing required key permanent");
}

}  // namespace
}  // namespace olvane::operations
