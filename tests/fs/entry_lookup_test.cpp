/*
 * Tests path lookups and folder counts against a small temporary tree mapped to drive T:. The
 * fixture builds plain files, dot-prefixed files and folders, a link to a folder, a dangling link,
 * a folder holding only a hidden file, and an empty folder. get_entries_by_paths must return
 * entries in request order, dropping paths that do not resolve. count_dir_entries must agree with
 * the totals of list_directory for the same path and hidden setting. count_folder_items gives one
 * slot per path, serialized as null where nothing is counted.
 */
#include "fs/entry_lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/dir_listing.h"
#include "fs/temp_tree.h"

namespace olvane::fs {
namespace {

using olvane::testing::TempTree;

class LookupTree : public ::testing::Test {
 protected:
  // tree_ is declared before drives_, so it is already built when its root is mapped to T: here;
  // swapping the two fields would read an unconstructed tree.
  LookupTree() : drives_(platform::PathMap::from_drives_text("T:=" + tree_.root().string())) {
    tree_.file("a.txt", "a");
    tree_.file(".hidden.txt", "h");
    tree_.folder("dir");
    tree_.file("dir/one.txt");
    tree_.file("dir/.two");
    tree_.folder("dir/sub");
    tree_.folder("dir/.cache");
    // to-sub points at a real folder and is counted with the folders below; dangling points at
    // nothing and is counted with the files.
    std::filesystem::create_symlink(tree_.root() / "dir/sub", tree_.root() / "dir/to-sub");
    std::filesystem::create_symlink(tree_.root() / "nowhere", tree_.root() / "dir/dangling");
    tree_.folder("only-hidden");
    tree_.file("only-hidden/.x");
    tree_.folder("empty");
  }

  TempTree tree_;
  platform::PathMap drives_;
};

// Drops any path that does not resolve: missing names, the dangling link and the unmapped Q:
// letter. It keeps the link to a folder and the dot-prefixed file, and a leading dot never sets
// is_hidden here.
TEST_F(LookupTree, EntriesByPathsKeepOrderAndSkipTheMissing) {
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{}, {}},
      {{"T:\\a.txt", "T:\\gone.txt", "T:\\dir"}, {"a.txt", "dir"}},
      {{"T:\\dir\\dangling", "T:\\dir\\to-sub", "Q:\\x", "T:\\.hidden.txt"},
       {"to-sub", ".hidden.txt"}},
  };
  for (const Case& c : cases) {
    // The three request sizes (0, 3 and 4) are distinct, so the size alone tells the cases apart
    // in a failure.
    SCOPED_TRACE(c.paths.size());
    const auto entries = get_entries_by_paths(drives_, c.paths);
    std::vector<std::string> names;
    for (const FileEntry& e : entries) {
      names.push_back(e.name);
      EXPECT_FALSE(e.is_hidden);
    }
    EXPECT_EQ(names, c.names);
  }
  // Past the parallel threshold the request order still holds.
  std::vector<std::string> many;
  // i % 3 == 1 marks 13 of the 40 requests as missing; among the others, odd i asks for dir and
  // even i for a.txt (i=0 a.txt, 1 missing, 3 dir), which leaves 27 expected entries.
  for (int i = 0; i < 40; ++i)
    many.push_back(i % 3 == 1 ? "T:\\missing" : (i % 2 ? "T:\\dir" : "T:\\a.txt"));
  const auto entries = get_entries_by_paths(drives_, many);
  std::size_t at = 0;
  for (const std::string& path : many) {
    if (path == "T:\\missing") continue;
    // at advances only on requests that should resolve, so a short result fails here instead of
    // indexing past the end.
    ASSERT_LT(at, entries.size());
    EXPECT_EQ(entries[at++].path, path);
  }
  EXPECT_EQ(at, entries.size());
}

TEST_F(LookupTree, CountsMatchTheListingTotals) {
  const auto file = "T:\\a.txt";
  struct Case {
    std::string path;
    bool show_hidden;
    std::optional<std::uint32_t> files, dirs;
  };
  // With hidden names the dir folder adds .two and .cache (3 and 3). The doubled trailing
  // separator counts the same as the plain path. The root shows only a.txt as a file next to dir,
  // only-hidden and empty.
  const Case cases[] = {{"T:\\dir", false, 2, 2},  // one.txt + dangling; sub + to-sub
                        {"T:\\dir", true, 3, 3},          {"T:\\dir\\\\", false, 2, 2},
                        {"T:\\only-hidden", false, 0, 0}, {"T:\\only-hidden", true, 1, 0},
                        {"T:\\empty", true, 0, 0},        {"T:\\", false, 1, 3}};
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.show_hidden ? " +hidden" : ""));
    const auto count = count_dir_entries(drives_, c.path, c.show_hidden);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->files, *c.files);
    EXPECT_EQ(count->dirs, *c.dirs);
    const auto listing = list_directory(drives_, c.path, c.show_hidden, "name", "asc");
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->total_files, count->files);
    EXPECT_EQ(listing->total_dirs, count->dirs);
  }
  // Results line up with the request: only the real folder is counted, while a missing path, a
  // plain file and an unmapped drive all give an empty slot.
  const auto counts = count_folder_items(drives_, {"T:\\dir", "T:\\missing", file, "Q:\\"}, false);
  ASSERT_EQ(counts.size(), 4u);
  ASSERT_TRUE(counts[0]);
  EXPECT_EQ(counts[0]->files, 2u);
  EXPECT_FALSE(counts[1]);
  EXPECT_FALSE(counts[2]);
  EXPECT_FALSE(counts[3]);
  json::Writer writer;
  // Empty slots are written as JSON null in their position.
  write_folder_item_counts(writer, counts);
  EXPECT_EQ(writer.take(), R"([{"files":2,"dirs":2},null,null,null])");
}

}  // namespace
}  // namespace olvane::fs
