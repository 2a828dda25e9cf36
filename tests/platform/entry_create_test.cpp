/*
 * Checks the creation helpers. create_folder_tree makes every level of a path, create_new_file
 * makes a single new empty file, and create_folders_at makes levels one name at a time below an
 * OpenFolder. Each helper returns an expected-style result whose error is compared with a
 * std::errc. The failure cases also check that nothing a failed call made partway through remains.
 */
#include "platform/entry_create.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "platform/temp_dir.h"

namespace olvane::platform {
namespace {

namespace stdfs = std::filesystem;
using olvane::testing::read_file;
using olvane::testing::TempDir;
using olvane::testing::write_file;

TEST(CreateFolderTree, CreatesEveryMissingLevel) {
  TempDir dir;
  // Repeating "one" shows that an existing folder is success, not an error. "one//double/" shows
  // that doubled and trailing slashes are accepted.
  const std::string cases[] = {"one", "two/levels", "three/more/levels", "one", "one//double/"};
  for (const std::string& relative : cases) {
    SCOPED_TRACE(relative);
    ASSERT_TRUE(create_folder_tree(dir / relative));
    EXPECT_TRUE(stdfs::is_directory(dir / relative));
  }
  // A link to a folder, as the last level of the path, is accepted as already there.
  stdfs::create_directory_symlink(dir / "one", dir / "link");
  EXPECT_TRUE(create_folder_tree(dir / "link"));
}

TEST(CreateFolderTree, FailsWithoutLeavingLevelsBehind) {
  TempDir dir;
  write_file(dir / "file", "x");
  struct Case {
    std::string relative;
    std::errc error;
  };
  // A regular file at the full path gives file_exists. A file used as a middle level gives
  // not_a_directory.
  const Case cases[] = {
      {"file", std::errc::file_exists},
      {"file/below", std::errc::not_a_directory},
      // "new" and "new/levels" are made, then the last level fails: both go.
      {"new/levels/" + std::string(300, 'n'), std::errc::filename_too_long},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    auto created = create_folder_tree(dir / c.relative);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), c.error);
    // These run after every case: the regular file must never be replaced, and the "new" level the
    // third case made must be gone.
    EXPECT_TRUE(stdfs::is_regular_file(dir / "file"));
    EXPECT_FALSE(stdfs::exists(dir / "new"));
  }
}

TEST(CreateNewFile, CreatesOnlyWhatIsNotThere) {
  TempDir dir;
  // The new file must exist, be a regular file, and have size 0.
  ASSERT_TRUE(create_new_file(dir / "empty.txt"));
  EXPECT_TRUE(stdfs::is_regular_file(dir / "empty.txt"));
  EXPECT_EQ(stdfs::file_size(dir / "empty.txt"), 0u);

  write_file(dir / "kept.txt", "content");
  // A dangling link counts as a taken name. The call fails with file_exists, and the link's target
  // elsewhere.txt must still be absent afterwards.
  stdfs::create_symlink(dir / "elsewhere.txt", dir / "dangling");
  struct Case {
    std::string relative;
    std::errc error;
  };
  const Case cases[] = {
      {"kept.txt", std::errc::file_exists},
      {"dangling", std::errc::file_exists},
      {"missing/new.txt", std::errc::no_such_file_or_directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    auto created = create_new_file(dir / c.relative);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), c.error);
  }
  EXPECT_EQ(read_file(dir / "kept.txt"), "content");
  EXPECT_FALSE(stdfs::exists(dir / "elsewhere.txt"));
  EXPECT_FALSE(stdfs::exists(dir / "missing"));
}

TEST(CreateFoldersAt, MakesLevelsThroughOpenFoldersNeverThroughLinks) {
  TempDir dir;
  stdfs::create_directories(dir / "top/there");
  stdfs::create_directories(dir / "outside");
  stdfs::create_directory_symlink(dir / "outside", dir / "top/link");
  stdfs::create_directory_symlink(dir / "top/there", dir / "top/inlink");
  write_file(dir / "top/file", "x");
  // create_folders_at works relative to this open handle, not to a path string.
  auto top = OpenFolder::open(dir / "top");
  ASSERT_TRUE(top);
  struct Case {
    std::vector<std::string> names;
    std::optional<std::errc> error;
    std::string made;  // below top, when it succeeds
  };
  const Case cases[] = {
      {{"a", "b", "c"}, std::nullopt, "a/b/c"},
      {{"there", "d"}, std::nullopt, "there/d"},
      {{}, std::nullopt, ""},
      {{"link", "x"}, std::errc::too_many_symbolic_link_levels, ""},
      {{"inlink"}, std::errc::too_many_symbolic_link_levels, ""},
      {{"file", "x"}, std::errc::not_a_directory, ""},
      {{"fresh", ".."}, std::errc::invalid_argument, ""},
      {{"fresh", "x/y"}, std::errc::invalid_argument, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.names));
    auto made = create_folders_at(*top, c.names);
    if (c.error) {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error(), *c.error);
    } else {
      ASSERT_TRUE(made) << made.error().message();
      // Success is checked by identity: the inode behind the returned descriptor must equal the
      // inode of the expected path below top.
      struct stat opened {};
      struct stat expected {};
      ASSERT_EQ(fstat(made->descriptor(), &opened), 0);
      ASSERT_EQ(stat((stdfs::path(dir / "top") / c.made).c_str(), &expected), 0);
      EXPECT_EQ(opened.st_ino, expected.st_ino);
    }
    // Nothing may ever be made through the link into outside, and "x/y" must not have created x
    // under there.
    EXPECT_TRUE(stdfs::is_empty(dir / "outside"));
    EXPECT_FALSE(stdfs::exists(dir / "top/fresh")) << "levels made by a failed call are removed";
    EXPECT_FALSE(stdfs::exists(dir / "top/there/x"));
  }
}

}  // namespace
}  // namespace olvane::platform
