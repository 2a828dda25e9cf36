#include "search_records/match_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_index.h"

namespace olvane::search {
namespace {

TEST(MatchFold, LowerCasesAndFoldsTheTwentyFourLetters) {
  struct Case {
    std::string text;
    std::string folded;
  };
  const Case cases[] = {
      {"Canción.MP3", "cancion.mp3"},
      {"CANCIÓN", "cancion"},
      {"àáâãä ç èéêë ìíîï ñ òóôõö ùúûü", "aaaaa c eeee iiii n ooooo uuuu"},
      {"ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜ", "aaaaaceeeeiiiinooooouuuu"},
      {"å æ ð ø ý ÿ þ ß", "å æ ð ø ý ÿ þ ß"},
      {"ÅÆØ", "åæø"},
      {"Música\\Fotos 2023", "musica\\fotos 2023"},
      {"İ", "i\u0307"},
      {"ΣΟΦΙΑ", "σοφια"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fold_for_match(c.text), c.folded);
  }
}

// Queries compare against the folds stored beside the names; a fold longer
// than its name (İ lower-cases to two characters) is not stored and is
// folded at query time instead.
TEST(MatchFold, StoredFoldsEqualTheFoldOfEachName) {
  const std::vector<std::string> names = {"Report.PDF", "Canción.MP3", "İSTANBUL.txt", "ÀÉÎ ß",
                                          "x"};
  IndexBuilder builder(1);
  for (const std::string& name : names) builder.push_entry(name, "C:\\Docs", false, 0, 0);
  const SearchIndex built = builder.take();
  SearchIndex loaded = built;  // what a cache load computes
  fill_folded_names(loaded);
  for (const SearchIndex* index : {&built, static_cast<const SearchIndex*>(&loaded)}) {
    ASSERT_EQ(index->entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      SCOPED_TRACE(names[i]);
      const std::string fold = fold_for_match(names[i]);
      const auto stored = stored_folded_name(*index, index->entries[i]);
      if (fold.size() <= names[i].size()) {
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, fold);
      } else {
        EXPECT_FALSE(stored.has_value());
      }
    }
  }
  // Names that share bytes (a damaged cache) keep no stored fold.
  loaded.entries[1].name_offset = loaded.entries[0].name_offset;
  fill_folded_names(loaded);
  for (const IndexEntry& entry : loaded.entries)
    EXPECT_FALSE(stored_folded_name(loaded, entry).has_value());
}

}  // namespace
}  // namespace olvane::search
