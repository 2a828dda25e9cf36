/*
 * Percent-encodes and decodes bytes for form bodies and URL parts, and reads a URL's query with
 * libcurl's URL parser. form_encode and percent_encode write escapes through append_escaped, and
 * form_body joins form-encoded pairs. url_query needs start_curl to succeed before any curl()
 * call, and it hands curl-owned handles and strings to the UrlFree and TextFree deleters.
 */
#include "net/url_encoding.h"

#include <memory>

#include "net/curl_library.h"

namespace olvane::net {
namespace {

bool is_alphanumeric(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void append_escaped(std::string& out, unsigned char byte) {
  // The high nibble comes first; a space (0x20) becomes "%20".
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct UrlFree {
  void operator()(CURLU* url) const { curl().url_cleanup(url); }
};

struct TextFree {
  void operator()(char* text) const { curl().free(text); }
};

}  // namespace

std::string form_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_alphanumeric(byte) || c == '*' || c == '-' || c == '.' || c == '_')
      out += c;
    else if (c == ' ')
      out += '+';
    else
      append_escaped(out, byte);
  }
  return out;
}

std::string form_body(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [key, value] : fields) {
    if (!body.empty()) body += '&';
    body += form_encode(key);
    body += '=';
    body += form_encode(value);
  }
  return body;
}

std::string percent_encode(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A NUL byte is always escaped, even when `keep` contains one.
    if (is_alphanumeric(byte) || (c != '\0' && keep.find(c) != std::string_view::npos))
      out += c;
    else
      append_escaped(out, byte);
  }
  return out;
}

std::string form_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

tl::expected<std::string, std::string> url_query(const std::string& url) {
  if (!start_curl()) return tl::unexpected(std::string(kCurlUnavailable));
  const std::unique_ptr<CURLU, UrlFree> handle(curl().url());
  // A handle that could not be allocated is reported with the parser's out-of-memory text.
  if (!handle) return tl::unexpected(std::string(curl().url_strerror(CURLUE_OUT_OF_MEMORY)));
  if (const CURLUcode parsed = curl().url_set(handle.get(), CURLUPART_URL, url.c_str(), 0))
    return tl::unexpected(std::string(curl().url_strerror(parsed)));
  char* query = nullptr;
  const CURLUcode read = curl().url_get(handle.get(), CURLUPART_QUERY, &query, 0);
  // Ownership is taken before the code is checked, so the query string is freed on every return
  // path.
  const std::unique_ptr<char, TextFree> owned(query);
  // A URL without a query, or a call that returned no string, gives an empty query rather than an
  // error.
  if (read == CURLUE_NO_QUERY || !query) return std::string();
  if (read) return tl::unexpected(std::string(curl().url_strerror(read)));
  return std::string(query);
}

}  // namespace olvane::net
