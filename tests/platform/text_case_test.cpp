/*
 * Checks the case-mapping and trimming helpers against tables of inputs and expected outputs. It
 * covers full Unicode lowering and uppering, title-casing of words, ASCII-only lowering and
 * uppering that leave every other byte alone, matching against a list of lowercase ASCII names,
 * and trimming of Unicode white space. Invalid UTF-8 bytes appear in several tables and are
 * expected to pass through unchanged. Each loop sets SCOPED_TRACE so that a failing row names its
 * input.
 */
#include "platform/text_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace olvane::platform {
namespace {

TEST(TextCase, LowerAndUpper) {
  struct Case {
    std::string input;
    std::string full_lower;
    std::string ascii_lower;
    std::string ascii_upper;
  };
  // The ASCII functions change only A–Z and a–z, so accented, Turkish and Greek letters pass
  // through them while the full mapping lowers them. The full mapping may also change the byte
  // length, as the İ row shows. ΣΑΣ must end in the final form ς. The escaped letter after KELVIN
  // lowers fully to a plain k.
  const Case cases[] = {
      {R"(C:\Users\Ana\A.TXT)", R"(c:\users\ana\a.txt)", R"(c:\users\ana\a.txt)",
       R"(C:\USERS\ANA\A.TXT)"},
      {"ÀÉÎ Ñ", "àéî ñ", "ÀÉÎ Ñ", "ÀÉÎ Ñ"},
      {"İstanbul", "i\xCC\x87stanbul", "İstanbul", "İSTANBUL"},
      {"ΣΑΣ", "σας", "ΣΑΣ", "ΣΑΣ"},
      {"KELVIN \xE2\x84\xAA", "kelvin k", "kelvin \xE2\x84\xAA", "KELVIN \xE2\x84\xAA"},
      {"Bad\xFF\xC3Name", "bad\xFF\xC3name", "bad\xFF\xC3name", "BAD\xFF\xC3NAME"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(to_lower_full(c.input), c.full_lower);
    EXPECT_EQ(ascii_lower(c.input), c.ascii_lower);
    EXPECT_EQ(ascii_upper(c.input), c.ascii_upper);
  }
  // A non-ASCII letter placed after 5000 ASCII bytes must still be lowered, so long input is
  // handled whole.
  const std::string long_text(5000, 'A');
  EXPECT_EQ(to_lower_full(long_text + "Ä"), std::string(5000, 'a') + "ä");
}

TEST(TextCase, FullUpperAndTitleWords) {
  struct Case {
    std::string input;
    std::string upper;
    std::string title;
  };
  // Underscore, hyphen, space and dot each start a new word, and a word that begins with a digit
  // keeps its letters as they are (2do). At a word start ß titles to SS, and an invalid byte
  // splits the word, so the b after it is capitalized.
  const Case cases[] = {
      {"hola MUNDO_feliz-día 2do", "HOLA MUNDO_FELIZ-DÍA 2DO", "Hola Mundo_Feliz-Día 2do"},
      {"straße ßa", "STRASSE SSA", "Straße SSa"},
      {"ǆemal ½x", "ǄEMAL ½X", "Ǆemal ½x"},
      {"ÉCOLE.été", "ÉCOLE.ÉTÉ", "École.Été"},
      {"a\xFF"
       "b c",
       "A\xFF"
       "B C",
       "A\xFF"
       "B C"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(to_upper_full(c.input), c.upper);
    EXPECT_EQ(to_title_words(c.input), c.title);
  }
}

TEST(TextCase, OneOfAsciiLower) {
  // The names must already be lowercase ASCII. The text is lowered by ASCII rules only, so WİNDOWS
  // does not match, and neither a trailing space nor a prefix counts as a match.
  static constexpr std::string_view kNames[] = {"windows", "$recycle.bin", ".git"};
  struct Case {
    std::string_view text;
    bool found;
  };
  const Case cases[] = {{"WINDOWS", true},   {"$Recycle.Bin", true}, {".Git", true},
                        {"windows ", false}, {"window", false},      {"WİNDOWS", false},
                        {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_one_of_ascii_lower(c.text, kNames), c.found);
  }
}

TEST(TextCase, TrimUnicodeWhitespace) {
  struct Case {
    std::string input;
    std::string_view trimmed;
  };
  // Trimming strips ASCII controls and the listed Unicode spaces from both ends but keeps
  // zero-width space and the byte-order mark. A lone invalid byte is kept as content, and input
  // that is all spaces becomes empty.
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n\v\fa\n", "a"},
      {"\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8\xC2\x85", "x"},  // U+00A0 U+3000 .. U+2028 U+0085
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},  // U+200B is not white space
      {"\xEF\xBB\xBF"
       "a",
       "\xEF\xBB\xBF"
       "a"},  // nor is U+FEFF
      {" \xFF ", "\xFF"},
      {"   ", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trim_unicode_whitespace(c.input), c.trimmed);
  }
}

}  // namespace
}  // namespace olvane::platform
