/*
 * Looks up standard reason phrases, searches response headers without regard to ASCII case, and
 * checks header names, header values and Content-Type media types before the HTTP client sends
 * them. reason_phrase scans a fixed table from the top, and status_text builds the text shown in
 * errors from it. is_valid_media_type first checks the bytes with is_valid_header_value, then
 * parses with take_token, skip_spaces and take_quoted, which each consume the front of a
 * string_view in place. No function keeps state.
 */
#include "net/http_types.h"

#include <algorithm>

namespace olvane::net {
namespace {

struct Reason {
  int status;
  std::string_view phrase;
};

// Searched from the top on each call; a code not listed, such as 306, gets an empty phrase, so
// status_text(306) gives "306 <unknown status code>".
constexpr Reason kReasons[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Payload Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Entity"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

// Only A to Z are folded; bytes above 0x7f pass unchanged, so non-ASCII names compare byte for
// byte.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ascii_case(std::string_view a, std::string_view b) {
  // Sizes are compared first, so "Content-Type" equals "content-type" but never a longer or
  // shorter name.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

}  // namespace

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  // The first match wins, so a repeated name such as Set-Cookie yields only its first value; the
  // view points into this response's headers and lasts as long as they are unchanged.
  for (const auto& [key, value] : headers)
    if (equals_ascii_case(key, name)) return std::string_view(value);
  return std::nullopt;
}

std::string_view reason_phrase(int status) {
  for (const Reason& reason : kReasons)
    if (reason.status == status) return reason.phrase;
  return {};
}

std::string status_text(int status) {
  const std::string_view reason = reason_phrase(status);
  return std::to_string(status) + " " +
         (reason.empty() ? std::string("<unknown status code>") : std::string(reason));
}

bool is_valid_header_value(std::string_view value) {
  // An empty value passes; CR and LF sit below 0x20 and fail, so an accepted value cannot break
  // into a second header line.
  return std::all_of(value.begin(), value.end(), [](char c) {
    // Read as unsigned so the range tests work on the byte's value where char is signed; UTF-8
    // bytes at 0x80 and above fail.
    const auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0x7e);
  });
}

bool is_valid_header_name(std::string_view name) {
  static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
  // An empty name fails; each character must be a letter, a digit or one of the token marks.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kTokenMarks.find(c) != std::string_view::npos;
  });
}

namespace {

// Takes the longest token at the front of `text`; empty when none.
std::string_view take_token(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && is_valid_header_name(text.substr(length, 1))) ++length;
  const std::string_view token = text.substr(0, length);
  text.remove_prefix(length);
  return token;
}

void skip_spaces(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// A quoted string at the front of `text`, backslash escapes allowed.
bool take_quoted(std::string_view& text) {
  // On failure nothing is consumed, whether the text does not start with a quote or has no closing
  // one; on success everything up to and including the closing quote is consumed.
  if (text.empty() || text.front() != '"') return false;
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at] == '\\') {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      ++at;
    } else if (text[at] == '"') {
      text.remove_prefix(at + 1);
      return true;
    }
  }
  return false;
}

}  // namespace

bool is_valid_media_type(std::string_view value) {
  // Checking the bytes first leaves the parser only tab and visible ASCII to deal with.
  if (!is_valid_header_value(value)) return false;
  std::string_view rest = value;
  // "text/plain; charset=UTF-8" is taken as "text", "/", "plain", then "; charset=" with the token
  // "UTF-8", leaving nothing, so it is valid; "a b/c" fails here because the token "a" is followed
  // by a space.
  if (take_token(rest).empty() || rest.empty() || rest.front() != '/') return false;
  rest.remove_prefix(1);
  if (take_token(rest).empty()) return false;
  // Spaces are skipped before each ";" and at the end, so "text/plain " is valid, but a space
  // between a parameter name and "=" is not.
  for (skip_spaces(rest); !rest.empty(); skip_spaces(rest)) {
    if (rest.front() != ';') return false;
    rest.remove_prefix(1);
    skip_spaces(rest);
    if (take_token(rest).empty() || rest.empty() || rest.front() != '=') return false;
    rest.remove_prefix(1);
    // A quoted value is tried first; an empty value, as in "a/b; x=", fails.
    if (!take_quoted(rest) && take_token(rest).empty()) return false;
  }
  return true;
}

std::string invalid_media_type_text(std::string_view value) {
  // The value is placed between quotes exactly as given, without escaping.
  return "tipo MIME no válido: \"" + std::string(value) + "\"";
}

}  // namespace olvane::net
