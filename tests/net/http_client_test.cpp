/*
 * Tests HttpClient against a local CloudFake server that logs every request it receives, then
 * checks that log and the returned results. The areas covered are the headers sent, streamed
 * bodies, header values that cannot be sent, redirects and where the Authorization header goes,
 * body caps, timeouts and sinks, concurrency on one thread, and environment proxies. The fixture
 * co_spawns every request on one io_context and runs it on the test thread until all of them
 * finish. It collects the results from futures in request order, so results[i] always answers
 * requests[i], while the fake's log keeps arrival order.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fakes/cloud_fake.h"

namespace olvane::net {
namespace {

using nlohmann::json;

// The User-Agent that send_all puts on every request whose options leave it empty; tests compare
// the logged header to this exact text.
constexpr const char* kAgent = "Olvane/0.1 (Windows 11; Dovo-Veve Dedev Avezuzav)";

// Method defaults to GET; the request starts with no headers and no body.
HttpRequest request(std::string url, std::string method = "GET") {
  HttpRequest made;
  made.method = std::move(method);
  made.url = std::move(url);
  return made;
}

// Takes the request by value and appends one header, so a base request can be reused unchanged.
HttpRequest with_header(HttpRequest made, std::string name, std::string value) {
  made.headers.emplace_back(std::move(name), std::move(value));
  return made;
}

// An io_context run by the test thread alone: every request below shares it.
class HttpClientTest : public ::testing::Test {
 protected:
  HttpResult send(HttpRequest request, HttpClientOptions options = {}) {
    return send_all({std::move(request)}, std::move(options)).front();
  }

  // A fresh client serves each call. Every request is spawned before run(), so all of them are in
  // flight together; run() returns only once every coroutine has finished, so get() below does not
  // block.
  std::vector<HttpResult> send_all(std::vector<HttpRequest> requests,
                                   HttpClientOptions options = {}) {
    // Only an empty agent is replaced, so callers can pass options with other fields set and still
    // send kAgent.
    if (options.user_agent.empty()) options.user_agent = kAgent;
    auto client = HttpClient::create(io_.get_executor(), options);
    EXPECT_TRUE(client.has_value());
    std::vector<std::future<HttpResult>> pending;
    for (auto& request : requests)
      pending.push_back(
          boost::asio::co_spawn(io_, (*client)->send(std::move(request)), boost::asio::use_future));
    // restart() is needed because a previous run() left the context stopped, and run() would
    // otherwise return at once.
    io_.restart();
    io_.run();
    std::vector<HttpResult> results;
    for (auto& one : pending) results.push_back(one.get());
    return results;
  }

  // Proxies expects url("/_test/echo") to reach the fake as /s/<session>/_test/echo, so base()
  // already carries the session prefix.
  std::string url(const std::string& path) const { return fake_.base() + path; }

  // Log entries hold headers as [name, value] pairs; this returns the first exact-case match, or
  // nullopt when the header is absent.
  static std::optional<std::string> header_of(const json& entry, const std::string& name) {
    for (const auto& pair : entry["headers"])
      if (pair[0] == name) return pair[1].get<std::string>();
    return std::nullopt;
  }

  // Declared before io_, so it is built first and destroyed last.
  testing::CloudFake fake_;
  boost::asio::io_context io_;
};

TEST(HttpStatusText, ReasonPhrases) {
  // Known codes get their reason phrase; codes without one get the placeholder even inside a
  // familiar range, such as 299.
  const std::pair<int, std::string> cases[] = {{403, "403 Forbidden"},
                                               {500, "500 Internal Server Error"},
                                               {200, "200 OK"},
                                               {499, "499 <unknown status code>"},
                                               {299, "299 <unknown status code>"}};
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(status);
    EXPECT_EQ(status_text(status), text);
  }
}

TEST_F(HttpClientTest, SendsOnlyTheHeadersAsked) {
  const HttpRequest get = with_header(request(url("/_test/echo")), "Authorization", "Bearer abc");
  HttpRequest form = request(url("/_test/echo"), "POST");
  form.body = std::string("a=1&b=2");
  HttpRequest typed =
      with_header(request(url("/_test/echo"), "PATCH"), "Content-Type", "application/json");
  typed.body = std::string("{}");
  // The three requests run concurrently, so the log order can differ from this order; by_method
  // finds each entry by its method.
  const auto results = send_all({get, form, typed});
  for (const auto& result : results) ASSERT_TRUE(result.has_value()) << result.error();
  const json log = fake_.log();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& entry : log) {
    SCOPED_TRACE(entry["method"].get<std::string>());
    EXPECT_EQ(header_of(entry, "User-Agent"), kAgent);
    EXPECT_EQ(header_of(entry, "Expect"), std::nullopt);
  }
  // Returns a null json when no entry has the method, and header_of then yields nullopt.
  const auto by_method = [&](const std::string& method) {
    for (const auto& entry : log)
      if (entry["method"] == method) return entry;
    return json();
  };
  EXPECT_EQ(header_of(by_method("GET"), "Authorization"), "Bearer abc");
  // A form body gets no Content-Type the caller did not ask for.
  EXPECT_EQ(header_of(by_method("POST"), "Content-Type"), std::nullopt);
  EXPECT_EQ(by_method("POST")["body"], "a=1&b=2");
  EXPECT_EQ(header_of(by_method("PATCH"), "Content-Type"), "application/json");
  // "{}" is two bytes long.
  EXPECT_EQ(header_of(by_method("PATCH"), "Content-Length"), "2");
}

TEST_F(HttpClientTest, StreamedBodyGoesWithItsLength) {
  const std::string content(300000, 'q');
  std::size_t offset = 0;
  HttpRequest put = request(url("/_test/echo"), "PUT");
  // The reader copies at most `size` bytes from `offset`, advances `offset` across calls, and
  // returns 0 once the content is used up; the client calls it until the declared length has been
  // sent.
  put.body = StreamedBody{content.size(), [&](char* buffer, std::size_t size) {
                            const std::size_t n = std::min(size, content.size() - offset);
                            std::copy_n(content.data() + offset, n, buffer);
                            offset += n;
                            return tl::expected<std::size_t, std::string>(n);
                          }};
  ASSERT_TRUE(send(put).has_value());
  // The fake logs the length and SHA-256 of the body it received, which shows the whole streamed
  // body arrived intact.
  const json entry = fake_.log().at(0);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
  std::string hex;
  // Hex-encodes each byte as its high nibble then its low nibble, e.g. 0xa3 becomes "a3".
  for (unsigned char byte : digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  EXPECT_EQ(entry["length"], content.size());
  EXPECT_EQ(entry["sha256"], hex);
  // No Transfer-Encoding means the body went with a Content-Length, not chunked.
  EXPECT_EQ(header_of(entry, "Transfer-Encoding"), std::nullopt);

  HttpRequest short_body = request(url("/_test/echo"), "PUT");
  // The body declares 10 bytes, but the reader returns 0 at once, so the send must fail rather
  // than finish with a short body.
  short_body.body = StreamedBody{
      10, [](char*, std::size_t) { return tl::expected<std::size_t, std::string>(0); }};
  const auto cut = send(short_body);
  ASSERT_FALSE(cut.has_value());
}

TEST_F(HttpClientTest, HeaderValuesThatCannotBeSentFailWithoutTheValue) {
  // Each value holds something a header cannot carry: CR LF, a non-ASCII letter, DEL, or NUL.
  const std::string values[] = {"tok\r\nX-Evil: 1", "tokén", std::string("tok\x7f"),
                                std::string("a\0b", 3)};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    const auto result =
        send(with_header(request(url("/_test/echo")), "Authorization", "Bearer " + value));
    ASSERT_FALSE(result.has_value());
    // The error text must not echo the rejected value, so a token never shows up in messages.
    EXPECT_EQ(result.error().find(value), std::string::npos);
  }
  // Every rejection happens before a request reaches the fake.
  EXPECT_TRUE(fake_.log().empty());
  // Tab, space and tilde are legal in a header value.
  EXPECT_TRUE(send(with_header(request(url("/_test/echo")), "X-Tab", "a\tb c~")).has_value());
}

TEST_F(HttpClientTest, RedirectsAndWhereTheBearerGoes) {
  enum class Target { kSameOrigin, kOtherHost, kDeadPort, kFile };
  struct Case {
    Target target;
    bool plain_allowed;
    bool succeeds;
    bool bearer_arrives;
  };
  // Without allow_plain_redirects, even a same-origin http redirect fails. With it, the bearer
  // follows a same-origin hop only, and a dead port or a file: URL fails.
  const Case cases[] = {
      {Target::kSameOrigin, false, false, false},  // http redirects are refused outside tests
      {Target::kSameOrigin, true, true, true},    {Target::kOtherHost, true, true, false},
      {Target::kDeadPort, true, false, false},    {Target::kFile, true, false, false},
  };
  for (const Case& c : cases) {
    // A fresh fake for each case keeps the log to exactly the redirect hop and the target hop.
    testing::CloudFake fake;
    const std::string echo = "/s/" + fake.session() + "/_test/echo";
    const std::string port = std::to_string(fake.port());
    // kOtherHost reaches the same server under the name localhost, which counts as another host;
    // its path carries the session so it lands on the echo handler.
    const std::string to = c.target == Target::kSameOrigin  ? fake.base() + "/_test/echo"
                           : c.target == Target::kOtherHost ? "http://localhost:" + port + echo
                           : c.target == Target::kDeadPort  ? "http://127.0.0.1:1" + echo
                                                            : std::string("file:///etc/passwd");
    SCOPED_TRACE(to);
    // The target is URL-escaped to travel as a query parameter; a length of 0 makes curl measure
    // the string itself.
    char* escaped = curl_easy_escape(nullptr, to.c_str(), 0);
    const std::string start = fake.base() + "/_test/redirect?to=" + escaped;
    curl_free(escaped);
    HttpClientOptions options;
    options.allow_plain_redirects = c.plain_allowed;
    const auto result =
        send(with_header(request(start), "Authorization", "Bearer secret"), options);
    EXPECT_EQ(result.has_value(), c.succeeds);
    if (!c.succeeds) continue;
    const json log = fake.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(result->status, 200);
    // log[1] is the hop after the redirect, where the bearer must appear only for the same origin.
    EXPECT_EQ(header_of(log[1], "Authorization").has_value(), c.bearer_arrives);
  }
}

TEST_F(HttpClientTest, BodyCapTimeoutAndSink) {
  HttpRequest exact = request(url("/_test/bytes?n=1000"));
  exact.body_limit = 1000;
  HttpRequest over = request(url("/_test/bytes?n=1001"));
  over.body_limit = 1000;
  HttpRequest slow = request(url("/_test/slow?ms=3000"));
  slow.timeout = std::chrono::milliseconds(200);
  std::string streamed;
  HttpRequest sunk = request(url("/_test/bytes?n=70000"));
  sunk.sink = [&](std::string_view chunk) {
    streamed += chunk;
    return true;
  };
  HttpRequest refused = request(url("/_test/bytes?n=10"));
  refused.sink = [](std::string_view) { return false; };
  HttpRequest cut = request(url("/_test/bytes?n=300000"));
  cut.body_limit = 1000;
  cut.cut_at_limit = true;
  // A copy of `exact` with cut_at_limit set; a body that fits is not marked truncated.
  HttpRequest uncut = exact;
  uncut.cut_at_limit = true;
  // All seven requests run at once on one context. A body of exactly body_limit passes, one byte
  // over fails, and the 200 ms timeout cuts the 3 s reply.
  const auto results = send_all({exact, over, slow, sunk, refused, cut, uncut});
  ASSERT_TRUE(results[0].has_value());
  EXPECT_EQ(results[0]->body.size(), 1000u);
  EXPECT_FALSE(results[1].has_value());
  EXPECT_FALSE(results[2].has_value());
  ASSERT_TRUE(results[3].has_value());
  // With a sink, the chunks go to the sink and the result body stays empty.
  EXPECT_TRUE(results[3]->body.empty());
  EXPECT_EQ(streamed, std::string(70000, 'x'));
  // A sink returning false aborts the transfer as a failure.
  EXPECT_FALSE(results[4].has_value());
  ASSERT_TRUE(results[5].has_value()) << results[5].error();
  EXPECT_EQ(results[5]->status, 200);
  // cut_at_limit keeps the first 1000 bytes of the 300000 and reports success with truncated set
  // instead of failing.
  EXPECT_EQ(results[5]->body, std::string(1000, 'x'));
  EXPECT_TRUE(results[5]->truncated);
  ASSERT_TRUE(results[6].has_value());
  EXPECT_EQ(results[6]->body.size(), 1000u);
  EXPECT_FALSE(results[6]->truncated);
}

TEST_F(HttpClientTest, ManyRequestsAtOnceOnOneThread) {
  // Twelve copies of one request, each held 300 ms by the fake.
  std::vector<HttpRequest> requests(12, request(url("/_test/slow?ms=300")));
  for (const auto& result : send_all(requests)) {
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(result->body, "late");
  }
  // peak() is the most requests the fake saw at once; 12 shows the requests overlapped on one
  // thread instead of running in turn.
  EXPECT_EQ(fake_.peak(), 12);
}

// Environment proxies carry other hosts in absolute form; loopback peers and
// requests that never take a proxy go straight.
TEST_F(HttpClientTest, Proxies) {
  ::setenv("http_proxy", fake_.origin().c_str(), 1);
  // A .invalid host never resolves, so only the proxy can deliver this request.
  const std::string elsewhere = "http://drive.invalid/s/" + fake_.session() + "/_test/echo";
  const auto proxied = send(request(elsewhere));
  HttpRequest direct = request(elsewhere);
  // kNever ignores http_proxy, so the direct lookup of drive.invalid fails.
  direct.proxy = ProxyRule::kNever;
  const auto never = send(direct);
  ::setenv("http_proxy", "http://127.0.0.1:1", 1);
  // The proxy now points at a dead port, yet a loopback target goes straight and succeeds.
  const auto loopback = send(request(url("/_test/echo")));
  ::unsetenv("http_proxy");
  ASSERT_TRUE(proxied.has_value()) << proxied.error();
  EXPECT_FALSE(never.has_value());
  ASSERT_TRUE(loopback.has_value()) << loopback.error();
  const json log = fake_.log();
  // Only the proxied and loopback requests reach the fake; the kNever one never connects.
  ASSERT_EQ(log.size(), 2u);
  // Through a proxy the target is absolute-form; sent directly it is origin-form.
  EXPECT_EQ(log[0]["target"], "http://drive.invalid/s/" + fake_.session() + "/_test/echo");
  EXPECT_EQ(log[1]["target"], "/s/" + fake_.session() + "/_test/echo");
}

}  // namespace
}  // namespace olvane::net
