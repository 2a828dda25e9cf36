/*
 * Tests serve_file_request, the handler behind the file stream address. It takes the path from the
 * query, maps its drive and answers GET or HEAD with a fixed header list, honoring a single byte
 * range. sent_body drains a streamed answer the way a host does and checks that the bytes sent
 * match the announced length. The cases check the status, the exact headers in order and the body
 * bytes. They also cover a file that shrinks mid-stream, failures that carry nothing, and kernel
 * files whose reported size is wrong.
 */
#include "preview/file_scheme.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/temp_dir.h"
#include "preview/preview_fixtures.h"
#include "preview/preview_tables.h"

namespace olvane::preview {
namespace {

using testing::PreviewTree;

// Builds the request target the same way stream addresses are built, so the handler sees what a
// preview would link to.
std::string file_uri(const std::string& path) { return "/file?path=" + percent_encode_all(path); }

// The body as a host sends it: read from the stream in pieces of `chunk`
// bytes, or the plain body.
std::string sent_body(const HttpAnswer& answer, std::size_t chunk = 65'536) {
  // A streamed answer must leave body empty; otherwise the plain body is the whole payload.
  if (!answer.stream) return answer.body;
  EXPECT_TRUE(answer.body.empty());
  std::string out;
  std::string piece(chunk, '\0');
  for (;;) {
    // Reads until a read returns 0; an error result fails the test and stops the loop so it cannot
    // spin.
    const auto got = answer.stream->read(piece.data(), piece.size());
    if (!got) {
      ADD_FAILURE() << got.error().message();
      break;
    }
    if (*got == 0) break;
    out.append(piece, 0, *got);
  }
  // The bytes read must equal the length the stream announced, which Content-Length also reports.
  EXPECT_EQ(out.size(), answer.stream->length());
  return out;
}

TEST(FileScheme, ByteRanges) {
  PreviewTree tree;
  const std::string big = testing::patterned(10 << 20);
  const std::string small = testing::patterned(1000);
  tree.file("a.mp4", big);
  tree.file("b.txt", small);
  tree.file("empty.bin", "");
  // Larger than the pieces a host reads at once.
  const std::string mid = testing::patterned(3 << 20);
  tree.file("c.bin", mid);
  struct Case {
    std::string file;
    std::optional<std::string> range;
    int status;
    std::uint64_t first;   // of the body within the file
    std::uint64_t length;  // of the body
  };
  const std::uint64_t kBig = big.size();
  // Open ranges on a big file are capped at 4,194,304 bytes. An end past the file is clamped
  // (999). A start at the size, a reversed range, an unknown or miscased unit, or a stray byte
  // gives 200 with the whole file. "bytes=5" reads from 5 to the end. A range list is answered as
  // 206 with the whole file. An empty file never gives 206.
  const Case cases[] = {
      {"a.mp4", "bytes=0-", 206, 0, 4'194'304},
      {"a.mp4", "bytes=" + std::to_string(kBig - 760) + "-", 206, kBig - 760, 760},
      {"b.txt", "bytes=0-99999999", 206, 0, 1000},
      {"b.txt", "bytes=10-19", 206, 10, 10},
      {"b.txt", "bytes=+10-+19", 206, 10, 10},
      {"b.txt", "bytes=1000-", 200, 0, 1000},
      {"b.txt", "bytes=5", 206, 5, 995},
      {"b.txt", "bytes=0-99,200-299", 206, 0, 1000},
      // A suffix range has an empty start, read as 0: bytes 0 to 500.
      {"b.txt", "bytes=-500", 206, 0, 501},
      {"b.txt", "bytes=500-100", 200, 0, 1000},
      {"b.txt", "bytes=x-5", 206, 0, 6},
      {"b.txt", "Bytes=0-10", 200, 0, 1000},
      {"b.txt", "bytes=0-10\x80", 200, 0, 1000},
      {"b.txt", "items=0-10", 200, 0, 1000},
      {"b.txt", std::nullopt, 200, 0, 1000},
      {"empty.bin", std::nullopt, 200, 0, 0},
      {"empty.bin", "bytes=0-", 200, 0, 0},
      {"c.bin", std::nullopt, 200, 0, 3 << 20},
      {"c.bin", "bytes=65530-", 206, 65530, (3 << 20) - 65530},
      {"c.bin", "bytes=3145727-", 206, 3145727, 1},
      {"c.bin", "bytes=3145700-3145727", 206, 3145700, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.range.value_or("(no range)"));
    HeaderPairs headers = {{"Accept", "*/*"}};
    // The mixed-case header name shows that the header name is matched case-insensitively, unlike
    // the "bytes" unit.
    if (c.range) headers.emplace_back("rAnGe", *c.range);
    const HttpAnswer answer =
        serve_file_request(tree.drives(), "GET", file_uri(PreviewTree::win(c.file)), headers);
    ASSERT_EQ(answer.status, c.status);
    const std::string& whole = c.file == "a.mp4"   ? big
                               : c.file == "b.txt" ? small
                               : c.file == "c.bin" ? mid
                                                   : "";
    // The MIME follows the extension; .bin falls back to application/octet-stream.
    const std::string mime = c.file == "a.mp4"   ? "video/mp4"
                             : c.file == "b.txt" ? "text/plain"
                                                 : "application/octet-stream";
    // Header order is fixed. Content-Range appears only on 206, between Content-Length and
    // Access-Control-Allow-Origin; for bytes=10-19 of 1000 it reads "bytes 10-19/1000".
    HeaderPairs expected = {{"Content-Type", mime},
                            {"Accept-Ranges", "bytes"},
                            {"Content-Length", std::to_string(c.length)}};
    if (c.status == 206)
      expected.emplace_back("Content-Range", "bytes " + std::to_string(c.first) + "-" +
                                                 std::to_string(c.first + c.length - 1) + "/" +
                                                 std::to_string(whole.size()));
    expected.emplace_back("Access-Control-Allow-Origin", "*");
    EXPECT_EQ(answer.headers, expected);
    // 7-byte pieces for b.txt never line up with range bounds or the 1000-byte size, exercising
    // partial final reads.
    EXPECT_TRUE(sent_body(answer, c.file == "b.txt" ? 7 : 65'536) ==
                whole.substr(c.first, c.length));
  }
}

TEST(FileScheme, HeadAnswersHeadersOnly) {
  PreviewTree tree;
  tree.file("b.txt", testing::patterned(1000));
  const std::string uri = file_uri(PreviewTree::win("b.txt"));
  const HttpAnswer whole = serve_file_request(tree.drives(), "HEAD", uri, {});
  EXPECT_EQ(whole.status, 200);
  // Index 2 is Content-Length and index 3 Content-Range, per the order fixed in ByteRanges.
  EXPECT_EQ(whole.headers[2].second, "1000");
  EXPECT_TRUE(whole.body.empty());
  EXPECT_FALSE(whole.stream);
  const HttpAnswer part = serve_file_request(tree.drives(), "HEAD", uri, {{"Range", "bytes=1-2"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.headers[3].second, "bytes 1-2/1000");
  EXPECT_TRUE(part.body.empty());
  EXPECT_FALSE(part.stream);
}

TEST(FileScheme, AFileThatShrinksWhileSentFailsTheStream) {
  PreviewTree tree;
  tree.file("b.txt", testing::patterned(1000));
  const HttpAnswer answer =
      serve_file_request(tree.drives(), "GET", file_uri(PreviewTree::win("b.txt")), {});
  ASSERT_TRUE(answer.stream);
  std::string piece(600, '\0');
  // After 600 of the 1000 promised bytes the file is rewritten with 700, so the remaining 400
  // cannot all be sent. The next read must fail with io_error rather than end the body short.
  ASSERT_EQ(answer.stream->read(piece.data(), piece.size()).value_or(0), 600u);
  tree.file("b.txt", testing::patterned(700));
  const auto rest = answer.stream->read(piece.data(), piece.size());
  ASSERT_FALSE(rest);
  EXPECT_EQ(rest.error(), std::errc::io_error);
}

TEST(FileScheme, FailuresHaveNoHeadersAndNoBody) {
  PreviewTree tree;
  tree.folder("folder");
  ASSERT_EQ(mkfifo((tree.root() / "pipe").c_str(), 0600), 0);
  tree.file("a+b.txt", "plus");
  struct Case {
    std::string uri;
    int status;
  };
  // A missing path, a missing path parameter, or a path that decodes to invalid UTF-8 (%C3%28)
  // gives 400. A missing file, a folder, a FIFO or an unmapped drive (E:) gives 404.
  const Case cases[] = {
      {"/file", 400},
      {"/file?name=x", 400},
      {"/file?path=%C3%28", 400},
      {file_uri(PreviewTree::win("missing.txt")), 404},
      {file_uri(PreviewTree::win("folder")), 404},
      // A FIFO would block the job forever: it is never opened.
      {file_uri(PreviewTree::win("pipe")), 404},
      {"/file?path=E%3A%5Cx.txt", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const HttpAnswer answer = serve_file_request(tree.drives(), "GET", c.uri, {});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_TRUE(answer.headers.empty());
    EXPECT_TRUE(answer.body.empty());
    EXPECT_FALSE(answer.stream);
  }
  // '+' is not form-decoded.
  const auto plus = serve_file_request(tree.drives(), "GET", "/file?path=D%3A%5Ca+b.txt", {});
  EXPECT_EQ(plus.status, 200);
  EXPECT_EQ(sent_body(plus), "plus");
}

TEST(FileScheme, KernelFilesAreServedWithWhatTheyHold) {
  // /proc files report a length of 0, /sys files one of 4096, whatever they
  // hold.
  const auto drives = platform::PathMap::from_drives_text("P:=/proc/self;S:=/sys/class/net/lo");
  struct Case {
    std::string path;
    std::string method;
    std::optional<std::string> range;
    int status;
    std::string body_start;
  };
  // "bytes=0-" still gives 200, since the range cannot be checked against a size that is not real;
  // pagemap exceeds the bound and fails with 500.
  const Case cases[] = {
      {"P:\\status", "GET", std::nullopt, 200, "Name:"},
      {"P:\\status", "GET", "bytes=0-", 200, "Name:"},
      {"P:\\status", "HEAD", std::nullopt, 200, ""},
      {"S:\\mtu", "GET", std::nullopt, 200, "65536\n"},
      {"S:\\mtu", "GET", "bytes=0-", 200, "65536\n"},
      // Far more than any answer may hold: refused once the bound is passed.
      {"P:\\pagemap", "GET", std::nullopt, 500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.method + " " + c.range.value_or("(no range)"));
    HeaderPairs headers;
    if (c.range) headers.emplace_back("Range", *c.range);
    const HttpAnswer answer = serve_file_request(drives, c.method, file_uri(c.path), headers);
    ASSERT_EQ(answer.status, c.status);
    if (c.status != 200) {
      EXPECT_TRUE(answer.headers.empty());
      continue;
    }
    // Four headers: the 206-only Content-Range is absent.
    ASSERT_EQ(answer.headers.size(), 4u);
    // Content-Length reflects what was actually read, so it is above zero even for /proc files
    // that report 0.
    const std::uint64_t length = std::stoull(answer.headers[2].second);
    EXPECT_GT(length, 0u);
    if (c.method == "HEAD") {
      EXPECT_TRUE(sent_body(answer).empty());
      continue;
    }
    const std::string body = sent_body(answer);
    EXPECT_TRUE(body.starts_with(c.body_start)) << body.substr(0, 40);
    EXPECT_EQ(body.size(), length);
  }
}

}  // namespace
}  // namespace olvane::preview
