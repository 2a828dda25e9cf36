// The matching rules shared by index queries and the live scan: a query text
// becomes either one case-insensitive regular expression or folded words, and
// a name (with its folder or path) earns a base score or is dropped.
//
//   pattern: 100 when it matches the name, else 40 when it matches the path
//   words:   each word adds 220 (folded name equal), 130 (name begins with
//            it), 85 (name contains it) or 25 (folded folder contains it);
//            a word found nowhere drops the entry
//   neither: 50
//
// Pure; a matcher is shared read-only by the scoring threads.
#pragma once

#include <re2/re2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace olvane::search {

// Patterns longer than this are refused before compiling.
inline constexpr std::size_t kMaxPatternBytes = 4'096;

// The base scores of a pattern match; then, on any base score, a folder
// gains kFolderBonus and each folder level of depth costs one point, at most
// kMaxDepthPenalty.
inline constexpr std::int32_t kPatternInName = 100;
inline constexpr std::int32_t kPatternInPath = 40;
inline constexpr std::int32_t kFolderBonus = 10;
inline constexpr std::int32_t kMaxDepthPenalty = 20;

class QueryMatcher {
 public:
  // `text` is the trimmed query text. With `use_regex` and a non-empty text
  // the text is compiled; "Regex inválido: {}" when it does not compile.
  [[nodiscard]] static Result<QueryMatcher> create(std::string_view text, bool use_regex);

  [[nodiscard]] bool has_pattern() const { return pattern_ != nullptr; }
  [[nodiscard]] const std::vector<std::string>& words() const { return words_; }

  [[nodiscard]] bool pattern_matches(std::string_view text) const;

  // Base score from the folded name and the folded folder (or path); none
  // when a word is missing. Only for a matcher without a pattern.
  [[nodiscard]] std::optional<std::int32_t> word_score(std::string_view folded_name,
                                                       std::string_view folded_folder) const;

  // Index queries test each folder once: bit i of the mask tells whether
  // word i occurs in the folded folder. Only for at most kMaxMaskedWords words.
  static constexpr std::size_t kMaxMaskedWords = 64;
  [[nodiscard]] std::uint64_t folder_words(std::string_view folded_folder) const;
  [[nodiscard]] std::optional<std::int32_t> word_score(std::string_view folded_name,
                                                       std::uint64_t folder_words) const;

 private:
  std::shared_ptr<const re2::RE2> pattern_;
  std::vector<std::string> words_;
};

// The extension filter of a query: trimmed, leading dots removed, Unicode
// lower-cased; none for an absent or blank text. "..JPG" -> "jpg", "." -> "".
[[nodiscard]] std::optional<std::string> extension_filter(const std::optional<std::string>& text);

// Whether the name's extension, ASCII-lower-cased and empty for folders (as
// FileEntry reports it), equals `filter`.
[[nodiscard]] bool extension_matches(std::string_view name, bool is_dir, std::string_view filter);

// The order of hits with equal scores: names compared by their Unicode
// lower-case characters, code point by code point, a prefix first.
[[nodiscard]] bool name_less_ci(std::string_view a, std::string_view b);
// The same order as a three-way comparison: negative, zero or positive.
[[nodiscard]] int compare_names_ci(std::string_view a, std::string_view b);

}  // namespace olvane::search
