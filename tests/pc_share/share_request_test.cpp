/*
 * Table-driven tests of the request parsing helpers: query decoding, Content-Length parsing,
 * HeadBuilder's line-by-line assembly of a request head, and ReadBuffer's hand-off from head lines
 * to body bytes. Each case is named with SCOPED_TRACE so a failure shows its input.
 */
#include "pc_share/share_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvane::pc_share {
namespace {

// decode_query percent-decodes, but "+" stays "+". A bad or cut-off escape is kept literally.
// Segments without "=" are dropped, as are pairs whose name or value is not UTF-8 once decoded.
// Empty names and values are kept, and so are repeated names, in order.
TEST(ShareQuery, DecodesPairsWithTheProtocolsQuirks) {
  struct Case {
    std::string_view text;
    QueryPairs pairs;
  };
  const Case cases[] = {
      {"path=C%3A%5CUsers", {{"path", "C:\\Users"}}},
      {"path=a+b", {{"path", "a+b"}}},  // "+" stays
      {"path=%ZZ", {{"path", "%ZZ"}}},  // not a pair of hex digits
      {"path=50%", {{"path", "50%"}}},  // a lone "%" at the end
      {"path=%4", {{"path", "%4"}}},
      {"path=%FF", {}},  // not UTF-8 once decoded
      {"%FF=x&k=v", {{"k", "v"}}},
      {"x", {}},  // no "="
      {"&&x&=v&k=", {{"", "v"}, {"k", ""}}},
      {"a=1=2", {{"a", "1=2"}}},  // split at the first "="
      {"sort=size&sort=name", {{"sort", "size"}, {"sort", "name"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decode_query(c.text), c.pairs);
  }
  // query_param returns the first of repeated names and matches names case-sensitively.
  EXPECT_EQ(query_param(decode_query("sort=size&sort=name"), "sort"), "size");
  EXPECT_EQ(query_param(decode_query("Sort=size"), "sort"), std::nullopt);
}

// content_length accepts at most one leading "+", then digits only, up to UINT64_MAX. Signs, inner
// spaces, trailing text, an empty value and an absent header all give nullopt.
TEST(ShareQuery, ContentLengthIsAnUnsignedDecimal) {
  struct Case {
    std::optional<std::string> header;
    std::optional<std::uint64_t> length;
  };
  const Case cases[] = {
      {"42", 42},
      {"+42", 42},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615ULL},
      {"18446744073709551616", std::nullopt},  // past 64 bits
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {"+", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.value_or("(absent)"));
    PcRequest request;
    // The header is stored under a lower-case name, the form HeadBuilder produces.
    if (c.header) request.headers["content-length"] = *c.header;
    EXPECT_EQ(content_length(request), c.length);
  }
}

// Feeds the lines to a builder as the connection does.
struct Built {
  bool reply = false;
  PcRequest request;
};

// A request line that does not return kMore ends the build with no reply. Once the list runs out,
// an empty string is fed, standing for the end of the stream. The builder treats it as the end of
// the head, as the HeaderLines test shows.
Built build(const std::vector<std::string>& lines) {
  HeadBuilder builder;
  Built built;
  auto line = lines.begin();
  if (line == lines.end() || builder.request_line(*line++) != HeadBuilder::Step::kMore)
    return built;
  for (;;) {
    const std::string next = line == lines.end() ? std::string() : *line++;
    const auto step = builder.header_line(next);
    if (step == HeadBuilder::Step::kNoReply) return built;
    if (step == HeadBuilder::Step::kDone) break;
  }
  built.reply = true;
  built.request = builder.take();
  return built;
}

// The line splits on any Unicode white space, including U+00A0. The method keeps its case, and the
// path is not percent-decoded. The query is cut at the first "?", and the version and any later
// words are ignored. A line with no target, or one that is not UTF-8, gets no reply.
TEST(ShareHead, RequestLine) {
  struct Case {
    std::string_view line;
    bool reply;
    std::string_view method;
    std::string_view path;
  };
  const Case cases[] = {
      {"GET /pc-api/ping HTTP/1.1\r\n", true, "GET", "/pc-api/ping"},
      {"get /pc-api/ping HTTP/1.1\r\n", true, "get", "/pc-api/ping"},
      {"GET /pc-api/%70ing/ HTTP/1.1\r\n", true, "GET", "/pc-api/%70ing/"},
      {"GET /pc-api/ping?x\r\n", true, "GET", "/pc-api/ping"},
      {"  GET\t /a?b=c?d  junk more \r\n", true, "GET", "/a"},
      {"GET\u00A0/nbsp HTTP/1.1\r\n", true, "GET", "/nbsp"},  // Unicode white space
      {"GET\r\n", false, "", ""},
      {"GET /\xFF HTTP/1.1\r\n", false, "", ""},  // not UTF-8
      {"\r\n", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Built built = build({std::string(c.line), "\r\n"});
    EXPECT_EQ(built.reply, c.reply);
    if (!c.reply) continue;
    EXPECT_EQ(built.request.method, c.method);
    EXPECT_EQ(built.request.path, c.path);
  }
  // Only the first "?" splits path from query, so a later "?" stays in the value.
  EXPECT_EQ(build({"GET /a?b=c?d HTTP/1.1\r\n", "\r\n"}).request.query, (QueryPairs{{"b", "c?d"}}));
}

TEST(ShareHead, HeaderLines) {
  const std::string request_line = "GET /pc-api/ping HTTP/1.1\r\n";
  {
    SCOPED_TRACE("names trimmed and lower-cased, values trimmed, the last wins");
    const Built built =
        build({request_line, " X-OLVANE-TOKEN :\u00A0 one \r\n", "x-olvane-token: two\r\n",
               "no colon here\r\n", "Empty:\r\n", "\r\n", "after: the end\r\n"});
    ASSERT_TRUE(built.reply);
    EXPECT_EQ(built.request.header("x-olvane-token"), "two");
    EXPECT_EQ(built.request.header("empty"), "");
    EXPECT_EQ(built.request.header("after"), std::nullopt);
    EXPECT_EQ(built.request.headers.size(), 2u);
  }
  {
    SCOPED_TRACE("the end of the stream ends the head");
    const Built built = build({request_line, "a: 1\r\n"});
    ASSERT_TRUE(built.reply);
    EXPECT_EQ(built.request.header("a"), "1");
  }
  {
    SCOPED_TRACE("a header that is not UTF-8: no reply");
    EXPECT_FALSE(build({request_line, "a: \xC3\x28\r\n", "\r\n"}).reply);
  }
  {
    // Lines past the 64th are dropped, not rejected: the request still gets a reply.
    SCOPED_TRACE("64 header lines at most");
    std::vector<std::string> lines = {request_line};
    for (int i = 1; i <= 70; ++i) lines.push_back("h" + std::to_string(i) + ": v\r\n");
    lines.push_back("\r\n");
    const Built built = build(lines);
    ASSERT_TRUE(built.reply);
    EXPECT_EQ(built.request.header("h64"), "v");
    EXPECT_EQ(built.request.header("h65"), std::nullopt);
  }
}

// space() offers room for at least kReadBufferBytes, and filled() commits what was written.
// take_line keeps each line's CRLF. take() then hands over bytes already read past the blank line,
// so a body sent with the head is not lost.
TEST(ShareReadBuffer, LinesThenBodyFromOneBuffer) {
  ReadBuffer buffer;
  const std::string bytes = "GET / HTTP/1.1\r\nA: b\r\n\r\nbody";
  auto room = buffer.space();
  ASSERT_GE(room.size(), kReadBufferBytes);
  std::copy(bytes.begin(), bytes.end(), room.begin());
  buffer.filled(bytes.size());
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) {
    std::string line;
    ASSERT_TRUE(buffer.take_line(line));
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"GET / HTTP/1.1\r\n", "A: b\r\n", "\r\n"}));
  char body[16] = {};
  EXPECT_EQ(buffer.take(body), 4u);  // what came with the head goes to the body
  EXPECT_EQ(std::string_view(body, 4), "body");
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace olvane::pc_share
