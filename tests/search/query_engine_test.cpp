#include <gtest/gtest.h>

#include "search/search_engine.h"
#include "search/search_fixture.h"

namespace olvane::search {
namespace {

using olvane::testing::DataHomeGuard;
using olvane::testing::publish_rows;
using olvane::testing::Row;
using olvane::testing::TempTree;

SearchQuery words(std::string text, std::uint64_t limit = 100) {
  SearchQuery query;
  query.query = std::move(text);
  query.limit = limit;
  return query;
}

std::vector<std::string> paths(const SearchResult& result) {
  std::vector<std::string> out;
  for (const SearchHit& hit : result.items) out.push_back(hit.path);
  return out;
}

class QueryEngineTest : public ::testing::Test {
 protected:
  SearchResult run(const SearchQuery& query) {
    auto result = engine_.search(query, drives_);
    EXPECT_TRUE(result) << (result ? "" : result.error().text);
    return result ? *result : SearchResult{};
  }

  DataHomeGuard home_;
  SearchEngine engine_;
  platform::PathMap drives_;
};

TEST_F(QueryEngineTest, ScoresWordsByWhereTheyMatch) {
  publish_rows(engine_, {{"report.pdf", "C:\\", false},
                         {"report.pdf", "C:\\Docs\\2024", false},
                         {"report", "C:\\Docs", true},
                         {"my_report_old.txt", "C:\\Docs", false},
                         {"notes.txt", "C:\\report", false},
                         {"CANCION.MP3", "C:\\Música", false},
                         {"Canción.mp3", "C:\\x", false},
                         {"foto 2023.jpg", "C:\\x", false},
                         {"foto.jpg", "C:\\x", false}});
  struct Case {
    std::string query;
    std::vector<std::pair<std::string, std::int32_t>> hits;  // path, score, best first
  };
  const Case cases[] = {
      {"report",
       {{"C:\\Docs\\report", 228},
        {"C:\\report.pdf", 128},
        {"C:\\Docs\\2024\\report.pdf", 127},
        {"C:\\Docs\\my_report_old.txt", 83},
        {"C:\\report\\notes.txt", 23}}},
      {"canción", {{"C:\\Música\\CANCION.MP3", 128}, {"C:\\x\\Canción.mp3", 128}}},
      {"musica cancion", {{"C:\\Música\\CANCION.MP3", 153}}},
      {"FOTO 2023", {{"C:\\x\\foto 2023.jpg", 213}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const SearchResult result = run(words(c.query));
    std::vector<std::pair<std::string, std::int32_t>> got;
    for (const SearchHit& hit : result.items) got.emplace_back(hit.path, hit.score);
    EXPECT_EQ(got, c.hits);
    EXPECT_EQ(result.total_matches, c.hits.size());
    EXPECT_EQ(result.indexed_count, 9u);
    EXPECT_EQ(result.engine, "memory-index");
  }
}

TEST_F(QueryEngineTest, EqualScoresOrderByNameIgnoringCase) {
  publish_rows(engine_, {{"b2.txt", "C:\\d", false},
                         {"B.txt", "C:\\d", false},
                         {"a.txt", "C:\\d", false},
                         {"Ánfora.txt", "C:\\d", false}});
  const SearchResult result = run(words("txt"));
  std::vector<std::string> names;
  for (const SearchHit& hit : result.items) names.push_back(hit.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "B.txt", "b2.txt", "Ánfora.txt"}));
}

TEST_F(QueryEngineTest, FiltersAndLimits) {
  publish_rows(engine_, {{"a.jpg", "C:\\p", false, 10},
                         {"b.JPG", "C:\\p", false, 2000},
                         {"c", "C:\\p", false, 5},
                         {"sub", "C:\\p", true, 0},
                         {"d.ñu", "C:\\p", false, 1},
                         {"e.ÑU", "C:\\p", false, 1},
                         {"f.txt", "C:\\Users\\Bob", false, 1},
                         {"g.txt", "C:\\Users\\Bobby", false, 1},
                         {"h.txt", "C:\\Users\\Bob\\deep", false, 1}});
  struct Case {
    std::string what;
    SearchQuery query;
    std::vector<std::string> names;
  };
  auto with = [](auto edit) {
    SearchQuery query = words("");
    edit(query);
    return query;
  };
  const Case cases[] = {
      {"extension .JPG", with([](SearchQuery& q) { q.extension = ".JPG"; }), {"a.jpg", "b.JPG"}},
      {"extension dot", with([](SearchQuery& q) { q.extension = "."; }), {"c", "sub"}},
      {"extension ÑU", with([](SearchQuery& q) { q.extension = "ÑU"; }), {"d.ñu"}},
      {"blank extension", with([](SearchQuery& q) { q.extension = "  "; }), {}},
      {"min_size 1 drops folders",
       with([](SearchQuery& q) {
         q.min_size = 1;
         q.max_size = 10;
         q.root = "C:\\p";
       }),
       {"a.jpg", "c", "d.ñu", "e.ÑU"}},
      {"only_dirs", with([](SearchQuery& q) { q.only_dirs = true; }), {"sub"}},
      {"root scope", with([](SearchQuery& q) { q.root = "c:/users/bob/"; }), {"f.txt", "h.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SearchResult result = run(c.query);
    std::vector<std::string> names;
    for (const SearchHit& hit : result.items) names.push_back(hit.name);
    std::sort(names.begin(), names.end());
    if (c.what == "blank extension") {
      EXPECT_EQ(names.size(), 9u);
    } else {
      EXPECT_EQ(names, c.names);
    }
  }
  const SearchResult one = run(with([](SearchQuery& q) { q.limit = 0; }));
  EXPECT_EQ(one.items.size(), 1u);
  EXPECT_EQ(one.total_matches, 9u);
  // An empty query scores 50, +10 for folders, minus the depth penalty.
  EXPECT_EQ(one.items[0].name, "sub");
  EXPECT_EQ(one.items[0].score, 58);
}

TEST_F(QueryEngineTest, LimitIsClampedToAThousand) {
  std::vector<Row> rows;
  for (int i = 0; i < 1'001; ++i) rows.push_back({"n" + std::to_string(i), "C:\\x", false});
  publish_rows(engine_, rows);
  // 5,000 is taken as 1,000: one candidate too many; 3 leaves many over.
  for (const std::uint64_t limit : {std::uint64_t{5'000}, std::uint64_t{3}}) {
    SCOPED_TRACE(limit);
    const SearchResult result = run(words("n", limit));
    EXPECT_EQ(result.items.size(), std::min<std::uint64_t>(limit, 1'000));
    EXPECT_EQ(result.total_matches, 1'001u);
    EXPECT_EQ(result.items.front().name, "n0");
    EXPECT_EQ(result.items.back().name, limit == 3 ? "n10" : "n998");
  }
}

TEST_F(QueryEngineTest, RegularExpressions) {
  publish_rows(engine_, {{"IMG_0001.jpg", "C:\\Fotos", false}, {"x.txt", "C:\\IMG_dir", false}});
  SearchQuery query = words("^img_\\d+");
  query.use_regex = true;
  auto result = run(query);
  ASSERT_EQ(result.items.size(), 1u);
  EXPECT_EQ(result.items[0].score, 100 - 2);
  query.query = "img_dir";
  result = run(query);
  ASSERT_EQ(result.items.size(), 1u);
  EXPECT_EQ(result.items[0].score, 40 - 2);

  struct Bad {
    std::string pattern;
    std::string text;
  };
  const Bad bad[] = {
      {"[", "Regex inválido: missing ]: ["},
      {std::string(5'000, 'a'), "Regex inválido: pattern longer than 4096 bytes"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.pattern.substr(0, 10));
    query.query = b.pattern;
    const auto failed = engine_.search(query, drives_);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, b.text);
  }
}

TEST(QueryEngineLiveScan, FallsBackToTheDiskByTheRules) {
  DataHomeGuard home;
  TempTree tree;
  tree.file("docs/informe.pdf", "12345");
  tree.file("docs/.git/informe.pdf");
  const auto drives = olvane::testing::drive_d(tree);
  SearchEngine engine;

  // A root the index does not cover is scanned.
  SearchQuery query = words("informe");
  query.root = "D:\\docs";
  auto result = engine.search(query, drives);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->engine, "live-scan");
  EXPECT_EQ(paths(*result), (std::vector<std::string>{"D:\\docs\\informe.pdf"}));
  EXPECT_EQ(result->items[0].size, 5u);
  EXPECT_EQ(result->items[0].score, 130 - 2);

  // Covered, but nothing found: scanned too, and answered when it finds.
  publish_rows(engine, {{"otro.txt", "D:\\docs", false}});
  result = engine.search(query, drives);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->engine, "live-scan");
  EXPECT_EQ(result->indexed_count, 1u);

  // A scan without hits gives the index's empty answer.
  query.query = "nada";
  result = engine.search(query, drives);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->engine, "memory-index");
  EXPECT_TRUE(result->items.empty());

  // Found in the index: no scan.
  query.query = "otro";
  result = engine.search(query, drives);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->engine, "memory-index");
}

TEST(QueryEngineLiveScan, EmptyIndexWithoutRootScansTheProfile) {
  DataHomeGuard home;
  TempTree profile;
  profile.file("Documentos/presupuesto.xlsx");
  const char* old_home = ::getenv("HOME");
  const std::string saved = old_home ? old_home : "";
  ::setenv("HOME", profile.root().c_str(), 1);
  SearchEngine engine;
  const platform::PathMap drives;
  auto result = engine.search(words("presupuesto"), drives);
  auto empty = engine.search(words("  "), drives);
  ::setenv("HOME", saved.c_str(), 1);
  ASSERT_TRUE(result && empty);
  EXPECT_EQ(result->engine, "live-scan");
  EXPECT_EQ(result->indexed_count, 0u);
  ASSERT_EQ(result->items.size(), 1u);
  EXPECT_EQ(result->items[0].name, "presupuesto.xlsx");
  EXPECT_EQ(empty->engine, "memory-index");
  EXPECT_TRUE(empty->items.empty());
}

}  // namespace
}  // namespace olvane::search
