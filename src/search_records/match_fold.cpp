/*
 * Folds text for matching. Pure ASCII input is lower-cased byte by byte, with no platform call.
 * Any other input goes through the platform's full lower-casing, then its two-byte accented forms
 * are replaced by single base letters from a table. fold_for_match wraps the buffer-reusing form
 * with a fresh string.
 */
#include "search_records/match_fold.h"

#include "platform/text_case.h"

namespace olvane::search {
namespace {

// Base letters of U+00E0..U+00FC after lower-casing, 0 where the letter stays.
constexpr char kBaseLetter[0x1D] = {
    'a', 'a', 'a', 'a', 'a', 0,   0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i',
    'i', 0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   0,   'u', 'u', 'u', 'u',
};

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Replaces the two-byte forms of the folded letters (C3 A0..C3 BC) in place.
void fold_accents(std::string& text) {
  // The compaction is done in place: out never passes i, because each replacement writes one byte
  // for two read, so bytes still to be read are never overwritten.
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The i + 1 test leaves a lone 0xC3 at the very end copied as it is.
    if (lead == 0xC3 && i + 1 < text.size()) {
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      if (trail >= 0xA0 && trail <= 0xBC && kBaseLetter[trail - 0xA0] != 0) {
        text[out++] = kBaseLetter[trail - 0xA0];
        ++i;
        continue;
      }
    }
    text[out++] = text[i];
  }
  text.resize(out);
}

}  // namespace

void fold_for_match_into(std::string_view text, std::string& out) {
  if (is_ascii(text)) {
    out.assign(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return;
  }
  out = platform::to_lower_full(text);
  fold_accents(out);
}

std::string fold_for_match(std::string_view text) {
  std::string out;
  fold_for_match_into(text, out);
  return out;
}

}  // namespace olvane::search
