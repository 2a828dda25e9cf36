#include "search/live_scan.h"

#include <gtest/gtest.h>

#include <chrono>

#include "search/search_fixture.h"

namespace olvane::search {
namespace {

using olvane::testing::TempTree;

SearchQuery query_of(std::string text, std::uint64_t limit) {
  SearchQuery query;
  query.query = std::move(text);
  query.limit = limit;
  return query;
}

LiveScanResult scan(const TempTree& tree, const SearchQuery& query, std::size_t limit,
                    const LiveScanLimits& limits = {}, const std::string& start = "D:\\") {
  const auto drives = olvane::testing::drive_d(tree);
  const auto matcher = QueryMatcher::create(query.query, query.use_regex);
  return live_scan_search(start, drives, query, *matcher, extension_filter(query.extension), limit,
                          limits);
}

TEST(LiveScan, StopsAtFourTimesTheLimitAndKeepsTheBest) {
  TempTree tree;
  for (int i = 0; i < 100; ++i) tree.file("f" + std::to_string(i) + ".txt");
  // The walk stops after 40 matches, four times the limit of 10, and keeps the 10 best. All have
  // equal scores, so they come in name order.
  const LiveScanResult result = scan(tree, query_of("f", 10), 10);
  EXPECT_EQ(result.total, 40u);
  ASSERT_EQ(result.hits.size(), 10u);
  for (std::size_t i = 1; i < result.hits.size(); ++i)
    EXPECT_FALSE(name_less_ci(result.hits[i].name, result.hits[i - 1].name));
  // 130 for a prefix, minus the path's single backslash.
  EXPECT_EQ(result.hits[0].score, 129);
  EXPECT_EQ(result.hits[0].parent, "D:\\");
}

TEST(LiveScan, ExaminesABoundedNumberOfEntries) {
  TempTree tree;
  for (int i = 0; i < 300; ++i) tree.file("a" + std::to_string(i));
  tree.file("zz_target");
  struct Case {
    std::string what;
    LiveScanLimits limits;
    std::size_t most_examined;
  };
  // An empty query matches everything, so the total counts every entry examined: 100 under the
  // entry cap, and 63 when the deadline has already passed at the first clock check.
  const Case cases[] = {
      {"entry cap", {60'000, 100, 1'024}, 100},
      {"deadline reached at the first clock check", {0, 79'999, 64}, 63},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchQuery query = query_of("", 1'000);
    const LiveScanResult result = scan(tree, query, 1'000, c.limits);
    EXPECT_EQ(result.total, c.most_examined);
  }
}

TEST(LiveScan, SkipsSystemFoldersButNotLinksOfThoseNames) {
  TempTree tree;
  tree.file("keep/informe.txt");
  tree.file("a/.GIT/informe.txt");
  tree.file("b/Winsxs/informe.txt");
  tree.file("c/$Recycle.Bin/informe.txt");
  // Links are not descended into either: nothing below d.git or .git appears, though both lead to
  // keep.
  std::filesystem::create_directory_symlink(tree.root() / "keep", tree.root() / "d.git");
  std::filesystem::create_directory_symlink(tree.root() / "keep", tree.root() / ".git");
  tree.file("informe/x.bin");
  SearchQuery query = query_of("informe", 100);
  const LiveScanResult result = scan(tree, query, 100, {}, "D:\\");
  std::set<std::string> paths;
  for (const SearchHit& hit : result.hits) paths.insert(hit.path);
  // The folder informe matches by name and is a hit, and so is what it holds.
  EXPECT_EQ(paths,
            (std::set<std::string>{"D:\\keep\\informe.txt", "D:\\informe", "D:\\informe\\x.bin"}));
  // The start folder is never a hit, even when its name matches.
  const LiveScanResult inside = scan(tree, query, 100, {}, "D:\\informe");
  ASSERT_EQ(inside.hits.size(), 1u);
  EXPECT_EQ(inside.hits[0].path, "D:\\informe\\x.bin");
}

TEST(LiveScan, FiltersLikeTheIndex) {
  TempTree tree;
  tree.file("p/a.jpg", "1234567890");
  tree.file("p/b.txt", "1");
  tree.folder("p/sub");
  struct Case {
    std::string what;
    SearchQuery query;
    std::set<std::string> names;
  };
  auto with = [](auto edit) {
    SearchQuery query = query_of("", 100);
    edit(query);
    return query;
  };
  // Extensions compare without the dot and ignoring case. min_size 2 drops the 1-byte file and the
  // folders. The pattern p\\sub, a literal backslash, can match only the folder's path.
  const Case cases[] = {
      {"only folders", with([](SearchQuery& q) { q.only_dirs = true; }), {"p", "sub"}},
      {"extension", with([](SearchQuery& q) { q.extension = "JPG"; }), {"a.jpg"}},
      {"sizes", with([](SearchQuery& q) { q.min_size = 2; }), {"a.jpg"}},
      {"pattern on the path",
       with([](SearchQuery& q) {
         q.query = "p\\\\sub";
         q.use_regex = true;
       }),
       {"sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> names;
    for (const SearchHit& hit : scan(tree, c.query, 100).hits) names.insert(hit.name);
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace olvane::search
