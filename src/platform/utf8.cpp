/*
 * Validates and repairs UTF-8 with ICU's U8_NEXT, which yields a negative code point for each
 * ill-formed subpart; text that is pure ASCII skips decoding in both functions.
 */
#include "platform/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace olvane::platform {
namespace {

// The UTF-8 bytes of U+FFFD, the replacement character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

bool is_valid_utf8(std::string_view text) {
  if (is_ascii(text)) return true;
  const char* data = text.data();
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t index = 0;
  while (index < length) {
    UChar32 code_point = 0;
    U8_NEXT(data, index, length, code_point);
    if (code_point < 0) return false;
  }
  return true;
}

std::string sanitize_utf8(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  // Well-formed sequences are copied byte for byte; only sequences with a negative code point are
  // replaced.
  for_each_utf8_sequence(text, [&out](UChar32 code_point, std::string_view sequence) {
    if (code_point < 0)
      out += kReplacement;
    else
      out += sequence;
  });
  return out;
}

}  // namespace olvane::platform
