/*
 * Checks the HTTP helpers of the MCP endpoint: finding where a request head ends, reading the
 * request line and the few headers it keeps, and building response heads and JSON error bodies.
 */
#include "mcp/mcp_http.h"

#include <gtest/gtest.h>

namespace olvane::mcp {
namespace {

TEST(McpHttpHead, FindsTheFirstHeadEnd) {
  // The head ends just past the first blank line: "GET / HTTP/1.1\r\n" is 16 bytes, the next
  // "\r\n" brings it to 18, and the second "\r\n\r\n" inside the body is ignored.
  EXPECT_EQ(find_head_end("GET / HTTP/1.1\r\n\r\nbody\r\n\r\n"), 18u);
  // An incomplete terminator and an empty buffer both give no end.
  EXPECT_EQ(find_head_end("\r\n\r"), std::nullopt);
  EXPECT_EQ(find_head_end(""), std::nullopt);
}

TEST(McpHttpHead, ReadsTheRequestLineAndTheHeadersThatMatter) {
  // The method keeps its case, extra spaces after it are skipped, and the query is cut from the
  // path. Header names match in any case, values are trimmed, and a repeated Host keeps its last
  // value. An empty Origin counts as present, a leading '+' in Content-Length is accepted, and a
  // line without a colon is skipped.
  const RequestHead head = parse_request_head(
      "post  /mcp?x=1&y=2 HTTP/1.1\r\nHOST: LocalHost:5000 \r\nhost: 127.0.0.1:5000\r\n"
      "Origin:\r\nAuthorization:   Bearer abc  \r\nContent-Length: +42\r\nno colon here\r\n\r\n");
  EXPECT_EQ(head.method, "post");
  EXPECT_EQ(head.path, "/mcp");
  EXPECT_EQ(head.host, "127.0.0.1:5000");
  EXPECT_EQ(head.origin, "");
  EXPECT_EQ(head.authorization, "Bearer abc");
  EXPECT_EQ(head.content_length, 42u);

  // With no request line, method and path are empty and Origin is absent, not empty, so a missing
  // Origin stays distinct from a blank one.
  const RequestHead bare = parse_request_head("\r\n\r\n");
  EXPECT_EQ(bare.method, "");
  EXPECT_EQ(bare.path, "");
  EXPECT_EQ(bare.origin, std::nullopt);
}

TEST(McpHttpHead, ContentLengthIsDecimalWithinSixtyFourBitsOrZero) {
  // Only an optional '+' followed by decimal digits is read. Anything else, and any value past
  // UINT64_MAX (18446744073709551615 is the largest kept, one more gives 0), yields 0. There is no
  // size cap here, as 2097153 shows.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"17", 17},
      {"+0", 0},
      {"abc", 0},
      {"1e3", 0},
      {"-5", 0},
      {"+", 0},
      {"", 0},
      {"2097153", 2097153},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", 0},
  };
  for (const auto& [value, length] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(
        parse_request_head(std::string("GET / HTTP/1.1\r\nContent-Length: ") + value + "\r\n\r\n")
            .content_length,
        length);
  }
}

TEST(McpHttpHead, ResponseHeadCarriesLengthCloseAndExtras) {
  // A response head names JSON content, the body length and Connection: close, then each extra
  // header in the order given, and ends with a blank line.
  EXPECT_EQ(response_head(401, 24, {{"WWW-Authenticate", "Bearer"}}),
            "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"
            "Content-Length: 24\r\nConnection: close\r\nWWW-Authenticate: Bearer\r\n\r\n");
  // Status 500 gets the reason phrase "Error".
  EXPECT_EQ(response_head(500, 0, {}).substr(0, 20), "HTTP/1.1 500 Error\r\n");
  EXPECT_EQ(error_body("not found"), R"({"error":"not found"})");
}

}  // namespace
}  // namespace olvane::mcp
