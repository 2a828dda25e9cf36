// The share's request head, read by hand: the request line, the query and the
// header lines, as the phone app sends them. Pure text work on bytes straight
// from the network (any thread); the connection reads lines into a
// `ReadBuffer` and hands them to a `HeadBuilder`.
//
// The quirks are the protocol's: the path is never decoded or normalised;
// "+" and a "%" without two hex digits stay as they are; a query pair without
// "=" or not UTF-8 once decoded is dropped and the first of a repeated key
// wins; header names are trimmed and lower-cased, the last of a repeated
// header wins, and at most 64 header lines are read (the rest stays for the
// body).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace olvane::pc_share {

inline constexpr std::size_t kReadBufferBytes = 8192;
inline constexpr std::size_t kMaxLineBytes = 16384;
inline constexpr std::size_t kMaxHeaderLines = 64;

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct PcRequest {
  std::string method;  // as sent, case-sensitive
  std::string path;    // the target up to its first "?", as sent
  QueryPairs query;
  std::map<std::string, std::string> headers;

  // The header's value, by lower-case name.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

// The Content-Length header read with parse_decimal; none when absent or
// unreadable.
[[nodiscard]] std::optional<std::uint64_t> content_length(const PcRequest& request);

// The decoded pairs of a query text (the part after the first "?").
[[nodiscard]] QueryPairs decode_query(std::string_view query_text);

// The value of the first pair whose key is `key`, byte for byte.
[[nodiscard]] std::optional<std::string> query_param(const QueryPairs& query, std::string_view key);

// An unsigned decimal number as the phone writes one (Content-Length, a byte
// position): digits with an optional leading "+"; none for anything else, an
// overflow included.
[[nodiscard]] std::optional<std::uint64_t> parse_decimal(std::string_view text);

// The one buffer a connection reads through, the head and then the body:
// bytes that came with the head are served to the body first.
class ReadBuffer {
 public:
  // Moves the buffered bytes up to and including the first "\n" to the end of
  // `line`; true when that "\n" was among them.
  bool take_line(std::string& line);
  // Moves up to out.size() buffered bytes to `out`; the count moved.
  std::size_t take(std::span<char> out);
  [[nodiscard]] bool empty() const { return begin_ == end_; }
  // Room for the next read from the stream; only asked for when empty().
  std::span<char> space();
  void filled(std::size_t count) { end_ += count; }

 private:
  std::array<char, kReadBufferBytes> bytes_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// Builds a PcRequest from the head's lines, each as read: up to and including
// its "\n" (or the bytes before the end of the stream).
class HeadBuilder {
 public:
  enum class Step {
    kMore,     // give the next line
    kDone,     // the head is complete: take()
    kNoReply,  // close without answering
  };

  // The request line. Fewer than two tokens, or not UTF-8: kNoReply.
  Step request_line(std::string_view line);
  // A header line; the empty text stands for the end of the stream.
  Step header_line(std::string_view line);
  PcRequest take() { return std::move(request_); }

 private:
  PcRequest request_;
  std::size_t header_lines_ = 0;
};

}  // namespace olvane::pc_share
