/*
 * Reads one query value out of a request address: it splits the text after the first '?' at '&',
 * matches the raw key, then percent-decodes the value and rejects it unless the result is valid
 * UTF-8.
 */
#include "preview/query_param.h"

#include "platform/utf8.h"

namespace olvane::preview {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must lie inside the text: for "a%4" at i = 1, i + 2 is 3, which is not below
    // 3, so the '%' is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      // "%5C" gives 5 * 16 + 12 = 92, a backslash; the index then skips the two digits.
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> query_param(std::string_view uri, std::string_view key) {
  const auto question = uri.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view rest = uri.substr(question + 1);
  for (;;) {
    const auto amp = rest.find('&');
    const std::string_view piece = rest.substr(0, amp);
    const auto equals = piece.find('=');
    // The key is compared before decoding, so "pa%74h=x" does not match "path". The first matching
    // piece wins: "path=a&path=b" gives "a".
    if (equals != std::string_view::npos && piece.substr(0, equals) == key) {
      std::string value = percent_decode(piece.substr(equals + 1));
      if (!platform::is_valid_utf8(value)) return std::nullopt;
      return value;
    }
    // substr(0, npos) has already taken the whole remainder as the last piece.
    if (amp == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(amp + 1);
  }
}

std::optional<std::string> path_query_param(std::string_view uri) {
  return query_param(uri, "path");
}

}  // namespace olvane::preview
