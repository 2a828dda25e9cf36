/*
 * Applies a find-and-replace rule to a file-name stem, either as a plain case-sensitive substring
 * replacement or through a compiled RE2 pattern. create picks the mode once: an empty find or a
 * plain case-sensitive rule keeps no pattern, while a regex rule or a case-insensitive plain rule
 * is compiled, the plain one after QuoteMeta escapes it. With a pattern, the replacement template
 * is parsed once into literal pieces and group references, and apply walks the matches, emitting
 * those pieces for each.
 */
#include "operations/name_replace.h"

#include <re2/re2.h>

#include <charconv>

namespace olvane::operations {
namespace {

bool is_group_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The byte after the character that starts at `at` (one byte for a byte that
// does not start a UTF-8 sequence).
std::size_t next_character(std::string_view text, std::size_t at) {
  // Skips continuation bytes (10xxxxxx) so a step past an empty match never lands inside a
  // multibyte character.
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

re2::StringPiece piece_of(std::string_view text) { return {text.data(), text.size()}; }

}  // namespace

std::string replace_every(std::string_view text, std::string_view find,
                          std::string_view replacement) {
  std::string out;
  std::size_t copied = 0;
  // Each search restarts after the previous match, so matches never overlap: "aaa" with find "aa"
  // and replacement "b" gives "ba".
  for (std::size_t found = text.find(find); found != std::string_view::npos;
       found = text.find(find, copied)) {
    out.append(text.substr(copied, found - copied));
    out += replacement;
    copied = found + find.size();
  }
  out.append(text.substr(copied));
  return out;
}

NameReplacer::NameReplacer(NameReplacer&&) noexcept = default;
NameReplacer& NameReplacer::operator=(NameReplacer&&) noexcept = default;
NameReplacer::~NameReplacer() = default;

Result<NameReplacer> NameReplacer::create(const BulkRenameRule& rule) {
  NameReplacer replacer;
  replacer.find_ = rule.find;
  replacer.replace_ = rule.replace;
  // A plain case-sensitive rule stays a substring replacement and builds no pattern, so its
  // replacement is taken literally, "$" included.
  if (rule.find.empty() || (!rule.use_regex && rule.case_sensitive)) return replacer;
  re2::RE2::Options options;
  // A plain rule only reaches this line when it is case-insensitive, so this yields
  // case-insensitive for it and the rule's own setting for a regex.
  options.set_case_sensitive(rule.use_regex && rule.case_sensitive);
  options.set_log_errors(false);
  // A plain find is escaped so its characters match literally under the case-insensitive pattern.
  const std::string pattern = rule.use_regex ? rule.find : re2::RE2::QuoteMeta(piece_of(rule.find));
  auto compiled = std::make_unique<const re2::RE2>(piece_of(pattern), options);
  // An invalid regex fails create with RE2's error text; logging is turned off above, so that text
  // goes only into the result.
  if (!compiled->ok()) return fail("Regex inválido: " + compiled->error());
  // References are resolved against the compiled pattern here, once, not on each apply.
  replacer.pieces_ = parse_template(rule.replace, *compiled);
  replacer.pattern_ = std::move(compiled);
  return replacer;
}

std::string NameReplacer::apply(std::string_view stem) const {
  if (find_.empty()) return std::string(stem);
  return pattern_ ? replace_matches(stem) : replace_every(stem, find_, replace_);
}

// "$$" is one "$"; "$name" (the longest run of ASCII letters, digits and "_")
// or "${name}" is a group by number when all digits, else by name; a "$" that
// starts no reference stays as it is.
std::vector<NameReplacer::Piece> NameReplacer::parse_template(std::string_view text,
                                                              const re2::RE2& pattern) {
  // An all-digit reference is a group number that must parse and not exceed the group count (0 is
  // the whole match); any other reference is looked up by name; what resolves to nothing becomes
  // kNoGroup.
  const auto group_of = [&pattern](std::string_view reference) {
    if (reference.find_first_not_of("0123456789") == std::string_view::npos) {
      int number = 0;
      const auto [end, error] =
          std::from_chars(reference.data(), reference.data() + reference.size(), number);
      if (error != std::errc() || number > pattern.NumberOfCapturingGroups()) return kNoGroup;
      return number;
    }
    const auto& names = pattern.NamedCapturingGroups();
    const auto found = names.find(std::string(reference));
    return found == names.end() ? kNoGroup : found->second;
  };
  // Starts with one empty literal, and each group is followed by a fresh one, so literal text
  // always goes to pieces.back(): "a$1b" becomes literal "a", group 1, literal "b".
  std::vector<Piece> pieces(1);
  const auto add_group = [&pieces](int group) {
    pieces.push_back({{}, group});
    pieces.push_back({});
  };
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '$') {
      pieces.back().literal += text[at++];
      continue;
    }
    if (at + 1 < text.size() && text[at + 1] == '$') {
      pieces.back().literal += '$';
      at += 2;
      continue;
    }
    if (at + 1 < text.size() && text[at + 1] == '{') {
      const std::size_t close = text.find('}', at + 2);
      // "${}" or an unclosed "${" falls through and keeps the "$" as literal text.
      if (close != std::string_view::npos && close > at + 2) {
        add_group(group_of(text.substr(at + 2, close - at - 2)));
        at = close + 1;
        continue;
      }
    } else {
      // The run takes letters too, so "$1x" reads the name "1x" rather than group 1 followed by
      // "x"; "${1}x" separates them.
      std::size_t end = at + 1;
      while (end < text.size() && is_group_name_char(text[end])) ++end;
      if (end > at + 1) {
        add_group(group_of(text.substr(at + 1, end - at - 1)));
        at = end;
        continue;
      }
    }
    pieces.back().literal += '$';
    ++at;
  }
  return pieces;
}

// Matches are found left to right without overlapping; an empty match right
// where the previous match ended is skipped ("x*" over "xxa" with "-" gives
// "-a-").
std::string NameReplacer::replace_matches(std::string_view stem) const {
  // Slot 0 receives the whole match, hence one slot more than the capturing groups.
  const int group_count = pattern_->NumberOfCapturingGroups() + 1;
  std::vector<re2::StringPiece> groups(static_cast<std::size_t>(group_count));
  const re2::StringPiece text = piece_of(stem);
  std::string out;
  std::size_t copied = 0;
  std::size_t search_from = 0;
  std::size_t last_end = std::string_view::npos;
  while (search_from <= stem.size() &&
         pattern_->Match(text, search_from, stem.size(), re2::RE2::UNANCHORED, groups.data(),
                         group_count)) {
    // RE2 reports a match as a piece of the text, so its offset is recovered by pointer difference
    // from the stem's data.
    const auto start = static_cast<std::size_t>(groups[0].data() - stem.data());
    const std::size_t end = start + groups[0].size();
    // Tracing "x*" over "xxa": the match 0–2 gives "-"; the empty match at 2 ends where that one
    // ended and is skipped; the empty match at 3 appends "a" and a second "-".
    if (start == end && end == last_end) {
      if (end >= stem.size()) break;
      search_from = next_character(stem, end);
      continue;
    }
    out.append(stem.substr(copied, start - copied));
    for (const Piece& piece : pieces_) {
      if (piece.group == kLiteral) {
        out += piece.literal;
      } else if (piece.group >= 0 && groups[static_cast<std::size_t>(piece.group)].data()) {
        const auto& group = groups[static_cast<std::size_t>(piece.group)];
        out.append(group.data(), group.size());
      }
    }
    copied = end;
    last_end = end;
    // After an empty match the search moves one character on, or past the end when already at it,
    // which ends the loop; the loop therefore always advances.
    search_from = start == end ? (end >= stem.size() ? end + 1 : next_character(stem, end)) : end;
  }
  out.append(stem.substr(copied));
  return out;
}

}  // namespace olvane::operations
