/*
 * Tests SearchEngine::search over rows that publish_rows puts in the in-memory index: word scores,
 * ties broken by case-insensitive name, the name comparison itself, filters and the limit, regular
 * expressions and their errors, agreement with a brute-force reference on 40,000 random rows, and
 * falling back to a live scan of the disk. QueryEngineTest gives each test a data home, a fresh
 * engine and an empty drive map, and run expects the search to succeed. Scores follow
 * reference_search: a match score, plus 10 for a folder, minus the folder's backslashes and one
 * more.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/text_case.h"
#include "search/query_matcher.h"
#include "search/search_engine.h"
#include "search/search_fixture.h"
#include "search_records/match_fold.h"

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
    // On failure the error text is reported and an empty result returned, so later checks fail
    // instead of reading an error.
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
  // Names are not folded for ordering: Á lower-cases to á, whose bytes follow every ASCII letter,
  // so Ánfora comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "B.txt", "b2.txt", "Ánfora.txt"}));
}

TEST(NameOrder, AgreesWithComparingWholeLowerCasedNames) {
  const std::pair<std::string, std::string> pairs[] = {
      {"año 10.pdf", "AÑO 9.pdf"},
      {"Año-factura 0001234", "año-factura 0001299"},
      {"añob", "AÑOa"},
      {"B\xC3\xB1", "a\xC3\xB1"},
      {"ñ", "Ñ"},
      {"informe", "INFORME 2"},
      {"é", "e\xCC\x81"},           // precomposed against combining
      {"\xC4\xB0x", "i\xCC\x87y"},  // İ lower-cases to two characters
      {"\xCE\xA3"
       "A\xCE\xA3",
       "\xCF\x83"
       "a\xCF\x82"},  // sigma depends on its neighbours
      {"ab\xCE\xA3", "AB\xCF\x83"},
      {"\xE2\x84\xAA"
       "1",
       "k2"},                // Kelvin sign lower-cases to ASCII k
      {"Zz\xFF", "zz\xFE"},  // not UTF-8
      {"a\xC3\xA9"
       "b",
       "a\xC3\xA8"
       "c"},  // first difference inside a character
  };
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(a + " | " + b);
    // The sign must equal that of comparing the whole lower-cased strings, and swapped arguments
    // must give the opposite sign. This holds even where lower-casing changes length, depends on
    // neighbours or meets bytes that are not UTF-8.
    const int want = sign(platform::to_lower_full(a).compare(platform::to_lower_full(b)));
    EXPECT_EQ(sign(compare_names_ci(a, b)), want);
    EXPECT_EQ(sign(compare_names_ci(b, a)), -want);
    EXPECT_EQ(name_less_ci(a, b), want < 0);
  }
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
  // A leading dot and case are ignored in extensions, and a lone dot asks for names without one. A
  // blank extension sets no filter, hence the count check below. min_size 1 removes the zero-size
  // folder, and max_size 10 keeps the 10-byte file. The root matches ignoring case and slash
  // style, and only by whole folder, so Bobby is out while Bob's subfolder is in.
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
  // A limit of 0 still returns one item, while the total counts all nine matches.
  const SearchResult one = run(with([](SearchQuery& q) { q.limit = 0; }));
  EXPECT_EQ(one.items.size(), 1u);
  EXPECT_EQ(one.total_matches, 9u);
  // An empty query scores 50, +10 for folders, minus the depth penalty.
  EXPECT_EQ(one.items[0].name, "sub");
  // The folder C:\p has one backslash, so 50 + 10 - 2 = 58, above every file's 48.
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
    // Equal scores sort by name as text, so the 1,001 names run n0, n1, n10, n100, n1000, n101 …
    // n999. A limit of three keeps n0 to n10, and 1,000 drops only n999, ending at n998.
    EXPECT_EQ(result.items.back().name, limit == 3 ? "n10" : "n998");
  }
}

TEST_F(QueryEngineTest, RegularExpressions) {
  publish_rows(engine_, {{"IMG_0001.jpg", "C:\\Fotos", false}, {"x.txt", "C:\\IMG_dir", false}});
  SearchQuery query = words("^img_\\d+");
  query.use_regex = true;
  auto result = run(query);
  ASSERT_EQ(result.items.size(), 1u);
  // A pattern matching the name scores 100, less 2 for the folder's depth.
  EXPECT_EQ(result.items[0].score, 100 - 2);
  query.query = "img_dir";
  result = run(query);
  ASSERT_EQ(result.items.size(), 1u);
  // Matching only the full path C:\IMG_dir\x.txt scores 40, less 2.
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

// Many rows over several scoring chunks, with repeated names (equal scores
// and equal names in folders of the same depth), folders that hold the query
// words, accents and mixed case.
std::vector<Row> many_rows() {
  const std::vector<std::string> words = {"informe", "Foto", "canción", "AÑO", "plan", "x"};
  const std::vector<std::string> extensions = {".pdf", ".jpg", ".TXT", ""};
  // A fixed seed makes the same rows on every run. Names and folders come from six words, some
  // names with a second word or a number, with four extensions including none, and about one row
  // in nine is a folder.
  std::mt19937 random(11);
  const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<Row> rows;
  for (int i = 0; i < 40'000; ++i) {
    std::string folder = "C:";
    for (std::size_t depth = 1 + pick(4); depth > 0; --depth) folder += "\\" + words[pick(6)];
    std::string name = words[pick(6)];
    if (pick(2) == 0) name += " " + words[pick(6)];
    if (pick(3) == 0) name += " " + std::to_string(pick(30));
    rows.push_back({name + extensions[pick(4)], folder, pick(9) == 0});
  }
  return rows;
}

// Every row scored one by one and fully sorted: best score first, then the
// name ignoring case, then the order of the rows.
SearchResult reference_search(const std::vector<Row>& rows, const SearchQuery& query) {
  const auto matcher = QueryMatcher::create(query.query, query.use_regex);
  struct Scored {
    std::int32_t score;
    std::size_t row;
  };
  std::vector<Scored> scored;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    std::optional<std::int32_t> score;
    // With a pattern, the name is tried first for 100, then folder plus name for 40; otherwise
    // word_score judges the folded name and folder.
    if (matcher->has_pattern()) {
      if (matcher->pattern_matches(row.name))
        score = 100;
      else if (matcher->pattern_matches(row.folder + "\\" + row.name))
        score = 40;
    } else {
      score = matcher->word_score(fold_for_match(row.name), fold_for_match(row.folder));
    }
    if (!score) continue;
    // Depth is the backslashes plus one: C:\Foto\plan gives 3.
    const auto depth = std::count(row.folder.begin(), row.folder.end(), '\\') + 1;
    scored.push_back({*score + (row.is_dir ? 10 : 0) - static_cast<std::int32_t>(depth), i});
  }
  // Row order breaks ties between equal names, so the engine must keep rows in the order they were
  // published.
  std::sort(scored.begin(), scored.end(), [&rows](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    if (name_less_ci(rows[a.row].name, rows[b.row].name)) return true;
    if (name_less_ci(rows[b.row].name, rows[a.row].name)) return false;
    return a.row < b.row;
  });
  SearchResult result;
  result.total_matches = scored.size();
  scored.resize(
      std::min<std::size_t>(scored.size(), std::clamp<std::uint64_t>(query.limit, 1, 1000)));
  for (const Scored& s : scored) {
    SearchHit hit;
    hit.path = rows[s.row].folder + "\\" + rows[s.row].name;
    hit.score = s.score;
    result.items.push_back(hit);
  }
  return result;
}

TEST_F(QueryEngineTest, LargeIndexAnswersAsScoringEveryRowInTurn) {
  const std::vector<Row> rows = many_rows();
  publish_rows(engine_, rows);
  struct Case {
    std::string text;
    bool regex;
    std::uint64_t limit;
  };
  // Cases span single and multiple words, accents, small and full limits, the empty query, no
  // match and patterns.
  const Case cases[] = {
      {"informe", false, 150}, {"FOTO cancion", false, 150},
      {"año 2", false, 7},     {"plan", false, 1},
      {"x", false, 1000},      {"", false, 150},
      {"zzz", false, 150},     {"^foto.*\\.jpg$", true, 150},
      {"ñ", true, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SearchQuery query = words(c.text, c.limit);
    query.use_regex = c.regex;
    const SearchResult got = run(query);
    const SearchResult want = reference_search(rows, query);
    EXPECT_EQ(got.total_matches, want.total_matches);
    std::vector<std::pair<std::string, std::int32_t>> got_hits, want_hits;
    for (const SearchHit& hit : got.items) got_hits.emplace_back(hit.path, hit.score);
    for (const SearchHit& hit : want.items) want_hits.emplace_back(hit.path, hit.score);
    EXPECT_EQ(got_hits, want_hits);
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
  // With nothing published, the scan is the only source; the .git copy is skipped, and the size,
  // 5, comes from the file.
  query.root = "D:\\docs";
  auto result = engine.search(query, drives);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->engine, "live-scan");
  EXPECT_EQ(paths(*result), (std::vector<std::string>{"D:\\docs\\informe.pdf"}));
  EXPECT_EQ(result->items[0].size, 5u);
  // A prefix scores 130, less 2 for D:\docs.
  EXPECT_EQ(result->items[0].score, 130 - 2);

  // Covered, but nothing found: scanned too, and answered when it finds.
  publish_rows(engine, {{"otro.txt", "D:\\docs", false}});
  result = engine.search(query, drives);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->engine, "live-scan");
  // A scan answer still reports how many rows the index holds.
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
  // HOME is switched so the profile is the temporary tree, and it is restored before any assertion
  // can return early.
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
  // A blank query starts no scan and gets the index's empty answer.
  EXPECT_EQ(empty->engine, "memory-index");
  EXPECT_TRUE(empty->items.empty());
}

}  // namespace
}  // namespace olvane::search
