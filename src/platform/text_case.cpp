/*
 * Pure-ASCII texts take byte loops; everything else goes through ICU's UTF-8 case maps, opened
 * lazily once per thread with the root locale. The UTF-8 walks decode with U8_NEXT, which steps
 * past an ill-formed sequence and yields a negative code point for it. Each walk then copies those
 * bytes or treats them as non-blank, so they survive unchanged.
 */
#include "platform/text_case.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/utf8.h"

namespace olvane::platform {
namespace {

// Lets the unique_ptr close the ICU case map when its thread ends.
struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One root-locale case map per thread: a UCaseMap may not be shared between
// threads while it is in use.
UCaseMap* root_case_map() {
  // Opened on a thread's first call; if ICU fails the initializer throws, and the next call on
  // that thread tries again because the initialization never completed.
  thread_local const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> opened(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) throw std::runtime_error("ucasemap_open failed");
    return opened;
  }();
  return map.get();
}

using CaseMapFunction = std::int32_t (*)(const UCaseMap*, char*, std::int32_t, const char*,
                                         std::int32_t, UErrorCode*);

// `utf8` through one of ICU's full case mappings with the root locale's rules.
std::string map_case(CaseMapFunction mapping, std::string_view utf8) {
  const auto source_length = static_cast<std::int32_t>(utf8.size());
  // A mapping may lengthen a text; on overflow ICU reports the size it needs.
  std::string out(utf8.size() + utf8.size() / 2 + 4, '\0');
  // For a 10-byte text the first buffer holds 10 + 5 + 4 = 19 bytes; a longer result overflows,
  // and the second attempt gets exactly the length ICU reported.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t written =
        mapping(root_case_map(), out.data(), static_cast<std::int32_t>(out.size()), utf8.data(),
                source_length, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(written), '\0');
      continue;
    }
    if (U_FAILURE(status)) throw std::runtime_error("ICU case mapping failed");
    out.resize(static_cast<std::size_t>(written));
    return out;
  }
  throw std::runtime_error("ICU case mapping kept overflowing");
}

// Alphabetic or numeric in the Unicode sense (letters, marks that are
// alphabetic, digits, letter numbers and other numbers such as "½").
bool is_alphanumeric(UChar32 code_point) {
  if (u_hasBinaryProperty(code_point, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(code_point);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

std::string to_lower_full(std::string_view utf8) {
  if (is_ascii(utf8)) return ascii_lower(utf8);
  return map_case(ucasemap_utf8ToLower, utf8);
}

std::string to_upper_full(std::string_view utf8) {
  if (is_ascii(utf8)) return ascii_upper(utf8);
  return map_case(ucasemap_utf8ToUpper, utf8);
}

std::string to_title_words(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const char* data = utf8.data();
  const auto length = static_cast<std::int64_t>(utf8.size());
  bool in_word = false;
  for (std::int64_t at = 0; at < length;) {
    const std::int64_t start = at;
    UChar32 code_point = 0;
    U8_NEXT(data, at, length, code_point);
    const std::string_view character =
        utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
    // Ill-formed bytes and other characters are copied as they are and end the word: in
    // "MUNDO_feliz" the "_" makes "f" start a new word.
    if (code_point < 0 || !is_alphanumeric(code_point)) {
      out += character;
      in_word = false;
      continue;
    }
    // Each character is mapped alone, so the first one may grow: "ßa" gives "SSa", and the "a"
    // lower-cases to itself.
    out += in_word ? to_lower_full(character) : to_upper_full(character);
    in_word = true;
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Adding 32 turns 'A' (0x41) into 'a' (0x61); every byte of a multi-byte UTF-8 character is
    // 0x80 or above and so never changes.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

bool is_one_of_ascii_lower(std::string_view text, std::span<const std::string_view> lower_names) {
  for (std::string_view name : lower_names) {
    // Lowering ASCII letters keeps the length, so a name of another length cannot match.
    if (name.size() != text.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) {
      const char c = text[i];
      // Only `text` is lowered, so "GET" matches a listed "get" but never a listed "Get".
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == name[i];
    }
    if (same) return true;
  }
  return false;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  const char* data = text.data();
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t start = 0;
  while (start < length) {
    std::int64_t next = start;
    UChar32 code_point = 0;
    U8_NEXT(data, next, length, code_point);
    if (code_point < 0 || !u_isUWhiteSpace(code_point)) break;
    start = next;
  }
  std::int64_t end = length;
  while (end > start) {
    // The last character starts at the last byte that is not a continuation byte.
    std::int64_t previous = end - 1;
    while (previous > start && (static_cast<unsigned char>(data[previous]) & 0xC0) == 0x80) {
      --previous;
    }
    std::int64_t next = previous;
    UChar32 code_point = 0;
    U8_NEXT(data, next, end, code_point);
    // When the bytes from `previous` to `end` are not exactly one well-formed character, such as a
    // stray continuation byte after a complete character, trimming stops and they stay.
    if (next != end || code_point < 0 || !u_isUWhiteSpace(code_point)) break;
    end = previous;
  }
  // For all-white-space text, start reaches the length and end stops there, giving an empty view.
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string trimmed(std::string_view text) { return std::string(trim_unicode_whitespace(text)); }

std::vector<std::string_view> split_unicode_whitespace(std::string_view text) {
  std::vector<std::string_view> pieces;
  const char* data = text.data();
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t piece_start = -1;
  std::int64_t index = 0;
  while (index < length) {
    const std::int64_t start = index;
    UChar32 code_point = 0;
    U8_NEXT(data, index, length, code_point);
    const bool blank = code_point >= 0 && u_isUWhiteSpace(code_point);
    // A blank closes an open piece at its own first byte; later blanks of the same run see -1 and
    // do nothing, so no empty piece is made.
    if (blank && piece_start >= 0) {
      pieces.push_back(text.substr(static_cast<std::size_t>(piece_start),
                                   static_cast<std::size_t>(start - piece_start)));
      piece_start = -1;
    } else if (!blank && piece_start < 0) {
      piece_start = start;
    }
  }
  if (piece_start >= 0) pieces.push_back(text.substr(static_cast<std::size_t>(piece_start)));
  return pieces;
}

}  // namespace olvane::platform
