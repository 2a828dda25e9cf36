// UTF-8 checks and repair for texts that come from the system as raw bytes
// (Linux names need not be valid UTF-8) and must be shown or sent as text.
//
// Pure functions: they never block and may be called from any thread.
#pragma once

#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace olvane::platform {

// True when every byte of `text` is below 0x80.
[[nodiscard]] inline bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// True for the bytes that continue a multi-byte sequence (10xxxxxx).
[[nodiscard]] inline bool is_utf8_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// True when `text` is well-formed UTF-8 (no surrogates, no overlong forms).
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD, one replacement per
// maximal subpart of an ill-formed sequence (the WHATWG decoder's rule):
// "a\xF0\x9F\x98" -> "a\uFFFD", "\xED\xA0\x80" -> three U+FFFD.
[[nodiscard]] std::string sanitize_utf8(std::string_view text);

// Calls `visit(code_point, bytes)` for each sequence of `text` in order: a
// well-formed character with its code point, or one maximal subpart of an
// ill-formed sequence with a negative code point.
template <typename Visit>
void for_each_utf8_sequence(std::string_view text, Visit&& visit) {
  const char* data = text.data();
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t index = 0;
  while (index < length) {
    const std::int64_t start = index;
    UChar32 code_point = 0;
    U8_NEXT(data, index, length, code_point);
    visit(code_point, std::string_view(data + start, static_cast<std::size_t>(index - start)));
  }
}

}  // namespace olvane::platform
