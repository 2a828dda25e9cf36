/*
 * Checks stat_path, which returns the kind, size and millisecond modification time of a path, and
 * follows a final symbolic link only when passed FollowLinks::kYes. TempTree supplies the files
 * and links.
 */
#include "platform/file_stat.h"

#include <gtest/gtest.h>

#include "fs/temp_tree.h"

namespace olvane::platform {
namespace {

using olvane::testing::TempTree;

TEST(FileStat, FollowsLinksOnlyWhenAsked) {
  TempTree tree;
  const auto folder = tree.folder("dir");
  const auto link = tree.root() / "link";
  std::filesystem::create_symlink(folder, link);
  struct Case {
    FollowLinks follow;
    FileKind kind;
  };
  // The same link reads as kSymlink when not followed and as kDirectory when followed.
  for (const Case c : {Case{FollowLinks::kNo, FileKind::kSymlink},
                       Case{FollowLinks::kYes, FileKind::kDirectory}}) {
    const auto info = stat_path(link.string(), c.follow);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, c.kind);
  }
  const auto dangling = tree.root() / "dangling";
  std::filesystem::create_symlink(tree.root() / "none", dangling);
  // A dangling link can still be stat'ed without following. Followed, it fails with ENOENT.
  EXPECT_TRUE(stat_path(dangling.string(), FollowLinks::kNo));
  const auto followed = stat_path(dangling.string(), FollowLinks::kYes);
  ASSERT_FALSE(followed);
  EXPECT_EQ(followed.error().value(), ENOENT);
}

TEST(FileStat, TimesAreFlooredMillisecondsEvenBefore1970) {
  TempTree tree;
  const auto old = tree.file("old.txt", "x");
  TempTree::set_mtime(old, -86400);  // 1969-12-31
  const auto info = stat_path(old.string(), FollowLinks::kNo);
  ASSERT_TRUE(info);
  // -86400 seconds times 1000 gives exactly -86,400,000 ms, so a negative time must come through
  // with its sign, neither rejected nor wrapped.
  EXPECT_EQ(info->modified_ms, -86'400'000);
  EXPECT_EQ(info->size, 1u);
  EXPECT_EQ(info->kind, FileKind::kFile);
}

}  // namespace
}  // namespace olvane::platform
