/*
 * Tests rename_no_replace, which moves an entry only when its target name is free. It also tests
 * identity_of, which tells entries apart on disk. The cases cover case-only renames, each type of
 * existing target, hard links to the same file and a missing source.
 */
#include "platform/rename.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/temp_dir.h"

namespace olvane::platform {
namespace {

namespace stdfs = std::filesystem;
using olvane::testing::read_file;
using olvane::testing::TempDir;
using olvane::testing::write_file;

TEST(RenameNoReplace, MovesToAFreeName) {
  TempDir dir;
  write_file(dir / "Informe.txt", "report");
  ASSERT_TRUE(rename_no_replace(dir / "Informe.txt", dir / "informe.TXT"));
  EXPECT_FALSE(stdfs::exists(dir / "Informe.txt"));
  EXPECT_EQ(read_file(dir / "informe.TXT"), "report");
}

TEST(RenameNoReplace, NeverReplacesAnotherEntry) {
  // Linux keeps "Informe.txt" and "informe.TXT" apart: a case-only rename
  // onto the other one must not destroy it.
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make_target;
  };
  const Case cases[] = {
      {"file differing in case", [](const TempDir& d) { write_file(d / "informe.TXT", "other"); }},
      {"folder", [](const TempDir& d) { stdfs::create_directory(d / "informe.TXT"); }},
      {"dangling link",
       [](const TempDir& d) { stdfs::create_symlink(d / "nowhere", d / "informe.TXT"); }},
      {"link to the source",
       [](const TempDir& d) { stdfs::create_symlink(d / "Informe.txt", d / "informe.TXT"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir / "Informe.txt", "report");
    c.make_target(dir);
    // The target's type is read without following links, so a dangling link, or a link to the
    // source, can be checked as left unchanged.
    const auto before = stdfs::symlink_status(dir / "informe.TXT").type();
    auto renamed = rename_no_replace(dir / "Informe.txt", dir / "informe.TXT");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error(), std::errc::file_exists);
    EXPECT_EQ(read_file(dir / "Informe.txt"), "report");
    EXPECT_EQ(stdfs::symlink_status(dir / "informe.TXT").type(), before);
  }
}

TEST(RenameNoReplace, ATargetThatIsTheSameEntryIsNoObstacle) {
  TempDir dir;
  write_file(dir / "a.txt", "x");
  // The hard link makes "A.txt" the same file as "a.txt". Renaming one onto the other, or a name
  // onto itself, succeeds and keeps the content.
  ASSERT_EQ(::link((dir / "a.txt").c_str(), (dir / "A.txt").c_str()), 0);
  EXPECT_TRUE(rename_no_replace(dir / "a.txt", dir / "A.txt"));
  EXPECT_TRUE(rename_no_replace(dir / "A.txt", dir / "A.txt"));
  EXPECT_EQ(read_file(dir / "A.txt"), "x");
}

TEST(RenameNoReplace, ReportsAMissingSource) {
  TempDir dir;
  auto renamed = rename_no_replace(dir / "missing", dir / "other");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error(), std::errc::no_such_file_or_directory);
}

TEST(IdentityOf, TellsEntriesApart) {
  TempDir dir;
  write_file(dir / "a", "x");
  write_file(dir / "b", "x");
  ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
  stdfs::create_symlink(dir / "a", dir / "soft");
  EXPECT_EQ(*identity_of(dir / "a"), *identity_of(dir / "hard"));
  EXPECT_NE(*identity_of(dir / "a"), *identity_of(dir / "b"));
  // identity_of does not follow the symlink: the link counts as its own entry, unlike the hard
  // link.
  EXPECT_NE(*identity_of(dir / "a"), *identity_of(dir / "soft"));  // the link itself
  // A missing path gives no identity.
  EXPECT_FALSE(identity_of(dir / "missing"));
}

}  // namespace
}  // namespace olvane::platform
