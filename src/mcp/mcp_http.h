// The MCP endpoint's own small HTTP/1.1: one request per connection, read
// with fixed limits, and the response head. Pure text work, no I/O; any
// thread. The head parser takes bytes straight from the network, so it must
// accept anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace olvane::mcp {

inline constexpr std::size_t kReadChunkBytes = 4096;
inline constexpr std::size_t kFirstBufferBytes = 8192;
inline constexpr std::size_t kMaxHeadBytes = 32768;  // received without "\r\n\r\n"
inline constexpr std::uint64_t kMaxBodyBytes = 2097152;

struct RequestHead {
  std::string method;                 // first token of the request line
  std::string path;                   // second token, cut before its "?"
  std::string host;                   // ASCII letters lower-cased
  std::optional<std::string> origin;  // present even when empty
  std::string authorization;
  std::uint64_t content_length = 0;  // 0 unless "+"? and decimal digits within 64 bits
};

// The offset just past the first "\r\n\r\n", if the bytes hold one.
[[nodiscard]] std::optional<std::size_t> find_head_end(std::string_view received);

// Reads the request line and the headers that matter from the bytes before
// the head's end (invalid UTF-8 replaced). A repeated header: the last wins.
[[nodiscard]] RequestHead parse_request_head(std::string_view head);

using ExtraHeaders = std::vector<std::pair<std::string, std::string>>;

// "HTTP/1.1 <code> <reason>" with the content type, length, "Connection:
// close", the extra headers in order, and the blank line.
[[nodiscard]] std::string response_head(unsigned status, std::size_t body_bytes,
                                        const ExtraHeaders& extra);

// The body of a refusal: {"error":"<text>"}.
[[nodiscard]] std::string error_body(std::string_view text);

}  // namespace olvane::mcp
