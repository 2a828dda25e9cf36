/*
 * Parses the head of one request and builds the text of the reply. find_head_end finds where the
 * head stops in the received bytes. parse_request_head replaces invalid UTF-8, then splits the
 * head into the request line and a few named headers. response_head and error_body form the
 * answer. The helpers split on ASCII whitespace and read Content-Length strictly, so malformed
 * input gives empty fields or a zero length rather than an error; no state is shared between
 * calls.
 */
#include "mcp/mcp_http.h"

#include "json/writer.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace olvane::mcp {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kWhitespace = " \t\r\n\v\f";

// Strips ASCII whitespace at both ends; a text of only whitespace returns empty before any length
// is computed from npos.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

// The next whitespace-separated token from `text`, which is advanced past it.
std::string_view next_token(std::string_view& text) {
  const auto begin = text.find_first_not_of(kWhitespace);
  if (begin == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(begin);
  // When no whitespace follows, find_first_of gives npos and the min clamps it to the size, so the
  // token runs to the end and text becomes empty.
  const auto end = std::min(text.find_first_of(kWhitespace), text.size());
  const std::string_view token = text.substr(0, end);
  text.remove_prefix(end);
  return token;
}

// Accepts one optional leading '+' and then only decimal digits. An empty value, any other
// character or a value past 64 bits yields 0: "+12" gives 12, "12a" gives 0.
std::uint64_t content_length_of(std::string_view value) {
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return 0;
  std::uint64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying: length*10+digit fits only while length <= (max-digit)/10, so the
    // wrap is prevented rather than detected afterwards.
    if (length > (UINT64_MAX - digit) / 10) return 0;
    length = length * 10 + digit;
  }
  return length;
}

std::string_view reason_text(unsigned status) {
  switch (status) {
    case 200:
      return "OK";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    default:
      return "Error";
  }
}

}  // namespace

std::optional<std::size_t> find_head_end(std::string_view received) {
  const auto found = received.find(kHeadEnd);
  if (found == std::string_view::npos) return std::nullopt;
  // The offset includes the four terminator bytes, so it is both the head's length and the body's
  // first byte; for "GET / HTTP/1.1\r\n\r\nX" it is 14+4 = 18.
  return found + kHeadEnd.size();
}

RequestHead parse_request_head(std::string_view head) {
  RequestHead request;
  // Every view below points into this local copy, and each one is copied into a std::string member
  // of request before the function returns.
  const std::string text = platform::sanitize_utf8(head);
  std::string_view rest = text;
  bool first_line = true;
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    // A last line without "\r\n" takes the rest of the text and ends the loop; the empty line
    // before the terminator has no colon and is skipped below.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    if (first_line) {
      first_line = false;
      std::string_view tokens = line;
      request.method = next_token(tokens);
      const std::string_view target = next_token(tokens);
      // The query string is dropped; a request line with fewer than two tokens gives an empty
      // path.
      request.path = target.substr(0, target.find('?'));
      continue;
    }
    const auto colon = line.find(':');
    // Lines without a colon are ignored rather than rejected, so arbitrary bytes never fail the
    // parse.
    if (colon == std::string_view::npos) continue;
    const std::string name = platform::ascii_lower(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    // Names are trimmed and lower-cased before comparing, so "Content-Length :" and
    // "content-length:" match alike; a later match overwrites an earlier value.
    if (name == "host")
      request.host = platform::ascii_lower(value);
    else if (name == "origin")
      request.origin = std::string(value);
    else if (name == "authorization")
      request.authorization = value;
    else if (name == "content-length")
      request.content_length = content_length_of(value);
  }
  return request;
}

std::string response_head(unsigned status, std::size_t body_bytes, const ExtraHeaders& extra) {
  std::string head =
      "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason_text(status)) +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_bytes) +
      "\r\nConnection: close\r\n";
  // Extra headers are appended as given, after the fixed ones and before the blank line that ends
  // the head.
  for (const auto& [name, value] : extra) head += name + ": " + value + "\r\n";
  head += "\r\n";
  return head;
}

std::string error_body(std::string_view text) {
  std::string body = "{\"error\":";
  // The text is added through json::append_quoted rather than plain concatenation, between the
  // member name and the closing brace.
  olvane::json::append_quoted(body, text);
  body += "}";
  return body;
}

}  // namespace olvane::mcp
