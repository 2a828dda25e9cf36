/*
 * Turns raw head bytes into a PcRequest. ReadBuffer keeps a fixed 8192-byte array whose begin and
 * end indices hand out lines first and body bytes afterwards. HeadBuilder turns the first line
 * into method, path and query, and each later line into a lower-cased header. Helper functions
 * decode percent escapes, query pairs and decimals; bad query pairs are dropped rather than
 * rejected.
 */
#include "pc_share/share_request.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/text_case.h"
#include "platform/utf8.h"

namespace olvane::pc_share {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "a%2Fb" becomes "a/b"; "%zz" and a trailing "%2" are copied unchanged, and "+" is never turned
// into a space.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The i + 2 bound ensures both hex digits exist: for "%4" (size 2) it fails and "%" is copied.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For example, "%C3" gives byte 195. Bytes are rebuilt one at a time, so multibyte UTF-8
        // is only checked after the whole key or value is decoded.
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Strips any run of trailing CR and LF, so "Host: x\r\n" becomes "Host: x".
std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

}  // namespace

std::optional<std::string_view> PcRequest::header(std::string_view name) const {
  // The lookup is exact on the stored lower-case keys: "Content-Length" would miss where
  // "content-length" hits.
  const auto found = headers.find(std::string(name));
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

std::optional<std::uint64_t> content_length(const PcRequest& request) {
  const auto header = request.header("content-length");
  return header ? parse_decimal(*header) : std::nullopt;
}

// Splits on every "&", so "a=1&&b" yields only ("a","1"): the empty piece and "b" lack "=" and are
// skipped, while "a=" would give an empty value.
QueryPairs decode_query(std::string_view query_text) {
  QueryPairs pairs;
  std::size_t start = 0;
  while (start <= query_text.size()) {
    // find gives npos for the last piece, which min clamps to the size; start then passes the size
    // and the loop ends.
    const std::size_t end = std::min(query_text.find('&', start), query_text.size());
    const std::string_view piece = query_text.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = piece.find('=');
    if (equals == std::string_view::npos) continue;
    std::string key = percent_decode(piece.substr(0, equals));
    std::string value = percent_decode(piece.substr(equals + 1));
    // The check runs after decoding, so a "%FF" in either part drops the whole pair.
    if (!platform::is_valid_utf8(key) || !platform::is_valid_utf8(value)) continue;
    pairs.emplace_back(std::move(key), std::move(value));
  }
  return pairs;
}

// A linear scan that returns the first match, so "k=1&k=2" gives "1".
std::optional<std::string> query_param(const QueryPairs& query, std::string_view key) {
  for (const auto& [name, value] : query)
    if (name == key) return value;
  return std::nullopt;
}

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  // Only one leading "+" is accepted; "++5" and "+-5" then fail in from_chars, and a lone "+"
  // leaves the text empty.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12a" stops early, and a value above UINT64_MAX reports out
  // of range; both give none.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Without a newline, every buffered byte is appended and false is returned, so the caller refills
// and calls again to finish the same line.
bool ReadBuffer::take_line(std::string& line) {
  const char* first = bytes_.data() + begin_;
  const char* last = bytes_.data() + end_;
  const char* newline = static_cast<const char*>(std::memchr(first, '\n', last - first));
  const char* stop = newline ? newline + 1 : last;
  line.append(first, stop);
  begin_ += static_cast<std::size_t>(stop - first);
  return newline != nullptr;
}

std::size_t ReadBuffer::take(std::span<char> out) {
  // Copies only what is buffered, zero when the buffer is empty.
  const std::size_t count = std::min(out.size(), end_ - begin_);
  std::memcpy(out.data(), bytes_.data() + begin_, count);
  begin_ += count;
  return count;
}

std::span<char> ReadBuffer::space() {
  // A drained buffer restarts at index 0, so the next read gets the full 8192 bytes rather than
  // only the tail after end_.
  if (begin_ == end_) begin_ = end_ = 0;
  return std::span<char>(bytes_.data() + end_, bytes_.size() - end_);
}

HeadBuilder::Step HeadBuilder::request_line(std::string_view line) {
  if (!platform::is_valid_utf8(line)) return Step::kNoReply;
  const auto tokens = platform::split_unicode_whitespace(line);
  // For "GET /pc-api/list?path=C%3A" this gives method "GET" and path "/pc-api/list"; a third
  // version token is not required.
  if (tokens.size() < 2) return Step::kNoReply;
  request_.method = tokens[0];
  const std::string_view target = tokens[1];
  // Splits at the first "?" only; the path keeps its escapes as sent.
  const std::size_t question = target.find('?');
  request_.path = target.substr(0, question);
  if (question != std::string_view::npos)
    request_.query = decode_query(target.substr(question + 1));
  return Step::kMore;
}

HeadBuilder::Step HeadBuilder::header_line(std::string_view line) {
  // The empty text stands for end of stream; a blank terminating line still carries its "\r\n" and
  // is handled after trimming.
  if (line.empty()) return Step::kDone;  // the end of the stream
  if (!platform::is_valid_utf8(line)) return Step::kNoReply;
  ++header_lines_;
  line = without_line_end(line);
  if (line.empty()) return Step::kDone;
  const std::size_t colon = line.find(':');
  // A line with no ":" still counts toward the limit but adds no header.
  if (colon != std::string_view::npos) {
    std::string name =
        platform::ascii_lower(platform::trim_unicode_whitespace(line.substr(0, colon)));
    // Assigned, so a later repeat of a header replaces the earlier value.
    request_.headers[std::move(name)] =
        std::string(platform::trim_unicode_whitespace(line.substr(colon + 1)));
  }
  // After 64 counted lines the head ends even without a blank line; later bytes stay buffered for
  // the body.
  return header_lines_ >= kMaxHeaderLines ? Step::kDone : Step::kMore;
}

}  // namespace olvane::pc_share
