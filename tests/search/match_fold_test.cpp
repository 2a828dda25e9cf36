#include "search/match_fold.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace olvane::search
