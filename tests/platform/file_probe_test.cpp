/*
 * Checks is_existing_file, which resolves a drive-letter, rooted or relative path through a
 * PathMap built from "D:=<folder>" text and reports whether a regular file is there. The fixture
 * builds a temporary tree holding a file, a name with a backslash, and links to a file, to a
 * folder and to nothing. SetUp makes the tree the working folder, and TearDown restores the
 * previous one.
 */
#include "platform/file_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace olvane::platform {
namespace {

namespace stdfs = std::filesystem;

// A small tree mapped to D:, removed afterwards; the test runs inside it.
class FileProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "olvane-probe-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why pattern is passed as writable data.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    stdfs::create_directories(root_ / "folder");
    std::ofstream(root_ / "folder" / "a.txt") << "x";
    // A real file whose name holds a backslash character.
    std::ofstream(root_ / R"(back\slash)") << "x";
    stdfs::create_symlink(root_ / "folder" / "a.txt", root_ / "link-to-file");
    stdfs::create_symlink(root_ / "folder", root_ / "link-to-folder");
    stdfs::create_symlink(root_ / "missing", root_ / "dangling");
    previous_cwd_ = stdfs::current_path();
    // The working folder becomes root_, which the map calls D:, so relative paths and paths rooted
    // without a drive resolve into the tree.
    stdfs::current_path(root_);
  }
  void TearDown() override {
    // The previous folder is restored before the tree is removed, so the process is not left
    // inside a deleted folder.
    stdfs::current_path(previous_cwd_);
    stdfs::remove_all(root_);
  }

  stdfs::path root_;
  stdfs::path previous_cwd_;
};

TEST_F(FileProbe, ExistingFileOrNot) {
  const PathMap drives = PathMap::from_drives_text("D:=" + root_.string());
  struct Case {
    std::string path;
    bool is_file;
  };
  // Links are followed: a link to a file is a file, while a link to a folder or to nothing is not.
  // A trailing separator after a file name still finds it. ".." above D: stays at D:. Unmapped
  // drives and server paths never give a file.
  const Case cases[] = {
      {R"(D:\folder\a.txt)", true},
      {"d:/folder/a.txt", true},
      {R"(D:\folder)", false},
      {R"(D:\folder\missing.txt)", false},
      {R"(D:\folder\a.txt\)", true},
      {R"(D:\link-to-file)", true},
      {R"(D:\link-to-folder)", false},
      {R"(D:\dangling)", false},
      {"D:\\back\xEF\x81\x9Cslash", true},
      {R"(D:\..\..\folder\a.txt)", true},
      {R"(E:\folder\a.txt)", false},
      {R"(\\server\share\folder\a.txt)", false},
      {R"(folder\a.txt)", true},
      {"folder/a.txt", true},
      {R"(.\folder\..\folder\a.txt)", true},
      {"folder", false},
      {"", false},
      // The working folder is D:\, so these depend on it.
      {R"(\folder\a.txt)", true},
      {R"(D:folder\a.txt)", true},
      {R"(C:folder\a.txt)", false},
      {"C:" + (root_ / "folder" / "a.txt").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(is_existing_file(drives, c.path), c.is_file);
  }
}

}  // namespace
}  // namespace olvane::platform
