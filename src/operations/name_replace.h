// The find-and-replace step of a bulk rename: every match of the rule's find
// text in a stem is replaced, literally or through a "$" template.
//
// Patterns are RE2 (linear time, no look-around, no back-references), since
// they also arrive from MCP clients. Pure text work: never blocks; a const
// NameReplacer may be used from any thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "operations/bulk_rename_rule.h"
#include "platform/result.h"

namespace re2 {
class RE2;
}

namespace olvane::operations {

// Every occurrence of `find` (not empty) in `text`, left to right and
// without overlapping, replaced by `replacement` taken literally.
[[nodiscard]] std::string replace_every(std::string_view text, std::string_view find,
                                        std::string_view replacement);

class NameReplacer {
 public:
  // find empty: no replacement at all (use_regex is not looked at).
  // use_regex: find is a pattern, case-insensitive unless case_sensitive.
  // Otherwise a case-sensitive find is replaced literally, and a
  // case-insensitive one is matched as escaped text, its replace still read as
  // a template. A pattern that does not compile fails with "Regex inválido: {}".
  [[nodiscard]] static Result<NameReplacer> create(const BulkRenameRule& rule);

  NameReplacer(NameReplacer&&) noexcept;
  NameReplacer& operator=(NameReplacer&&) noexcept;
  ~NameReplacer();

  [[nodiscard]] std::string apply(std::string_view stem) const;

 private:
  // A piece of an expanded replacement: literal text, or the text of a group
  // (kNoGroup: a reference to a group the pattern does not have).
  struct Piece {
    std::string literal;
    int group = -1;
  };
  static constexpr int kLiteral = -1;
  static constexpr int kNoGroup = -2;

  NameReplacer() = default;
  static std::vector<Piece> parse_template(std::string_view text, const re2::RE2& pattern);
  std::string replace_matches(std::string_view stem) const;

  std::string find_;
  std::string replace_;
  std::unique_ptr<const re2::RE2> pattern_;
  std::vector<Piece> pieces_;
};

}  // namespace olvane::operations
