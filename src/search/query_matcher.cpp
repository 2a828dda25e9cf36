/*
 * Turns a query text into either one case-insensitive RE2 pattern or a list of folded words, and
 * scores folded names against those words. Both word_score overloads share score_words and differ
 * only in how they test whether a word is in the folder. One searches the folded folder text; the
 * other reads a bit from the mask that folder_words builds once per folder. The file also holds
 * the extension filter test and the case-insensitive name order that breaks ties between equal
 * scores.
 */
#include "search/query_matcher.h"

#include "platform/text_case.h"
#include "platform/utf8.h"
#include "search_records/match_fold.h"

namespace olvane::search {
namespace {

// Each word earns the points of the first case that fits it, tested in this order, and the points
// of all words add up.
constexpr std::int32_t kWordEqualsName = 220;
constexpr std::int32_t kWordStartsName = 130;
constexpr std::int32_t kWordInName = 85;
constexpr std::int32_t kWordInFolder = 25;
// Score of a matcher with no words, for example a blank query: every name passes with it.
constexpr std::int32_t kNoTerms = 50;

// Splits at Unicode white space, dropping empty pieces.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  while (true) {
    text = platform::trim_unicode_whitespace(text);
    if (text.empty()) break;
    std::size_t end = 0;
    // The word ends at the first character that trimming would remove.
    while (end < text.size()) {
      // next skips continuation bytes, so each trimming test sees one whole UTF-8 character, for
      // example all three bytes of a character whose lead byte is 0xE2.
      std::size_t next = end + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      if (platform::trim_unicode_whitespace(text.substr(end, next - end)).empty()) break;
      end = next;
    }
    words.emplace_back(text.substr(0, end));
    // The next pass trims the white space that follows, so a text of only white space gives no
    // words.
    text.remove_prefix(end);
  }
  return words;
}

constexpr std::string_view kCapitalSigma = "\xCE\xA3";

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

template <typename InFolder>
std::optional<std::int32_t> score_words(const std::vector<std::string>& words,
                                        std::string_view folded_name, const InFolder& in_folder) {
  if (words.empty()) return kNoTerms;
  std::int32_t score = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The first place the word occurs tells all three name cases apart.
    const std::size_t at = folded_name.find(word);
    // Traced: the word "rep" gives 220 for the name "rep", 130 for "report" and 85 for "my
    // report". If "docs" is only in the folder, the query "rep docs" on "report" scores 130 + 25 =
    // 155. find returns the first occurrence, so a word found at offset 0 always takes a name
    // case, and the first missing word ends the loop with none.
    if (at == 0)
      score += folded_name.size() == word.size() ? kWordEqualsName : kWordStartsName;
    else if (at != std::string_view::npos)
      score += kWordInName;
    else if (in_folder(i))
      score += kWordInFolder;
    else
      return std::nullopt;
  }
  return score;
}

}  // namespace

// In regex mode an empty text gives a matcher with neither pattern nor words, which scores every
// name kNoTerms. Over-long patterns are refused before RE2 sees them. Compile errors are not
// logged but come back as the failure text. The pattern is held by shared_ptr, so copies of a
// matcher share one compiled regex.
Result<QueryMatcher> QueryMatcher::create(std::string_view text, bool use_regex) {
  QueryMatcher matcher;
  if (use_regex) {
    if (text.empty()) return matcher;
    if (text.size() > kMaxPatternBytes)
      return fail("Regex inválido: pattern longer than " + std::to_string(kMaxPatternBytes) +
                  " bytes");
    re2::RE2::Options options;
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    auto pattern =
        std::make_shared<const re2::RE2>(re2::StringPiece(text.data(), text.size()), options);
    if (!pattern->ok()) return fail("Regex inválido: " + pattern->error());
    matcher.pattern_ = std::move(pattern);
    return matcher;
  }
  // The whole text is folded before splitting, so the words are compared with folded names and
  // folders as they are.
  matcher.words_ = split_words(fold_for_match(text));
  return matcher;
}

bool QueryMatcher::pattern_matches(std::string_view text) const {
  // PartialMatch finds the pattern anywhere in the text, not only across all of it. Callers must
  // check has_pattern first, since pattern_ is dereferenced.
  return re2::RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *pattern_);
}

std::optional<std::int32_t> QueryMatcher::word_score(std::string_view folded_name,
                                                     std::string_view folded_folder) const {
  return score_words(words_, folded_name, [&](std::size_t i) {
    return folded_folder.find(words_[i]) != std::string_view::npos;
  });
}

std::uint64_t QueryMatcher::folder_words(std::string_view folded_folder) const {
  std::uint64_t mask = 0;
  // Only words 0 to 63 get a bit; bit 63 is 1 << 63, which fits in the 64-bit mask.
  for (std::size_t i = 0; i < words_.size() && i < kMaxMaskedWords; ++i)
    if (folded_folder.find(words_[i]) != std::string_view::npos) mask |= std::uint64_t{1} << i;
  return mask;
}

std::optional<std::int32_t> QueryMatcher::word_score(std::string_view folded_name,
                                                     std::uint64_t folder_words) const {
  return score_words(words_, folded_name,
                     [folder_words](std::size_t i) { return ((folder_words >> i) & 1) != 0; });
}

std::optional<std::string> extension_filter(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view trimmed = platform::trim_unicode_whitespace(*text);
  if (trimmed.empty()) return std::nullopt;
  while (!trimmed.empty() && trimmed.front() == '.') trimmed.remove_prefix(1);
  return platform::to_lower_full(trimmed);
}

bool extension_matches(std::string_view name, bool is_dir, std::string_view filter) {
  std::string_view extension;
  if (!is_dir) {
    const std::size_t dot = name.rfind('.');
    // A dot at offset 0 is not an extension, so ".gitignore" has none. "a.tar.gz" gives "gz" and
    // "name." gives "". With the empty filter, only folders and names without an extension match.
    if (dot != std::string_view::npos && dot != 0) extension = name.substr(dot + 1);
  }
  if (extension.size() != filter.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i)
    if (lower_ascii(extension[i]) != filter[i]) return false;
  return true;
}

int compare_names_ci(std::string_view a, std::string_view b) {
  // Root-locale lower-casing maps every character on its own except the
  // capital sigma, whose small form depends on its neighbours. In well-formed
  // text without one, equal leading characters lower-case alike and are
  // skipped, and ASCII letters are compared without a case map.
  const bool by_character = (platform::is_ascii(a) && platform::is_ascii(b)) ||
                            (platform::is_valid_utf8(a) && platform::is_valid_utf8(b) &&
                             a.find(kCapitalSigma) == std::string_view::npos &&
                             b.find(kCapitalSigma) == std::string_view::npos);
  // Traced for "Apple" and "apricot": 'A' and 'a' differ as bytes but lower alike, 'p' equals 'p',
  // then 'p' before 'r' gives -1.
  if (by_character) {
    std::size_t at = 0;
    for (;;) {
      const std::size_t common = std::min(a.size(), b.size());
      while (at < common && a[at] == b[at]) ++at;
      // One name is a prefix of the other, so the shorter sorts first.
      if (at == common) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
      const auto x = static_cast<unsigned char>(a[at]);
      const auto y = static_cast<unsigned char>(b[at]);
      // At the first differing byte, a non-ASCII byte leaves the loop, and the full case map
      // decides from the start of that character.
      if (x >= 0x80 || y >= 0x80) break;
      const char lx = lower_ascii(a[at]);
      const char ly = lower_ascii(b[at]);
      if (lx != ly) return static_cast<unsigned char>(lx) < static_cast<unsigned char>(ly) ? -1 : 1;
      ++at;
    }
    // Back to the start of the character where the two first differ.
    while (at > 0 && platform::is_utf8_continuation(a[at])) --at;
    a.remove_prefix(at);
    b.remove_prefix(at);
  }
  // std::string::compare orders bytes, which for valid UTF-8 is code point order. When
  // by_character is false, the whole of both names is lower-cased.
  return platform::to_lower_full(a).compare(platform::to_lower_full(b));
}

bool name_less_ci(std::string_view a, std::string_view b) { return compare_names_ci(a, b) < 0; }

}  // namespace olvane::search
