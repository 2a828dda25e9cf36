/*
 * Checks devbridge request routing without sockets. Each test builds a Routes object over the
 * fixture's TestApp and feeds it Beast requests through handle_request on the app's runtime. The
 * result is a Routed value: either a Response, or an OpenEventStream for an admitted WebSocket
 * upgrade. The table test covers Host and Origin checks, the three token forms, page and asset
 * serving, command envelopes, scheme forwarding and the test-hook endpoints. The remaining tests
 * check the event upgrade, the emit and call-log hooks, the call log's byte budget and the queued
 * chooser answers.
 */
#include "devbridge/routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "bridge/arg_value.h"
#include "devbridge/bridge_fixture.h"
#include "json/writer.h"

namespace olvane::devbridge {
namespace {

namespace http = boost::beast::http;
using ::testing::HasSubstr;
using testing::kAppJs;
using testing::kBearer;
using testing::kPageHtml;
using testing::kToken;

// Routes are built for port 4100 and kHost names the same port, so requests carrying kHost pass
// the Host check.
constexpr std::uint16_t kPort = 4100;
const std::string kHost = "127.0.0.1:4100";
using Headers = std::vector<std::pair<std::string, std::string>>;

Request make_request(http::verb method, std::string_view target, const Headers& headers,
                     std::string body) {
  // Version 11 is HTTP/1.1; headers are set in list order, and prepare_payload adds Content-Length
  // for the body.
  Request request{method, target, 11};
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = std::move(body);
  request.prepare_payload();
  return request;
}

Routed route(testing::TestApp& app, Routes& routes, Request request) {
  // handle_request runs as a coroutine on the runtime's executor, and use_future hands its result
  // back to this plain thread.
  auto done = boost::asio::co_spawn(
      app.runtime.executor(),
      [&]() -> runtime::Task<Routed> { co_return co_await handle_request(routes, request); },
      boost::asio::use_future);
  // A stuck route turns into an exception after 10 s instead of a hung test.
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    throw std::runtime_error("no answer within 10 s");
  // get rethrows any exception the route coroutine threw.
  return done.get();
}

std::string err_envelope(std::string_view text) {
  // Uses the library's own quoting, so the escapes match what the routes write.
  std::string out = "{\"err\":";
  json::append_quoted(out, text);
  return out + "}";
}

// "[[[...]]]": `depth` arrays, each inside the one before.
std::string nested_arrays(std::size_t depth) {
  // For example, nested_arrays(3) is "[[[]]]".
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(DevbridgeRoutes, AnswersEachRequest) {
  testing::TestApp app;
  auto plain = app.make_routes(kPort, false);
  // hooked differs only in having test hooks. The /test/ endpoints answer 404 on plain. On hooked,
  // an emit payload may nest 127 arrays, while 128 or 100,000 fail with 400 as invalid JSON.
  auto hooked = app.make_routes(kPort, true);
  // The media responder echoes the method, the target and any Range header with status 206, so
  // rows see exactly what the route forwarded.
  app.schemes.set("media", [](bridge::SchemeRequest request, bridge::SchemeRespond respond) {
    std::string range;
    for (const auto& [name, value] : request.headers)
      if (name == "Range") range = value;
    respond({206,
             {{"Content-Type", "text/plain"}},
             request.method + " " + request.target + " | " + range,
             std::nullopt});
  });

  struct Case {
    std::string label;
    // Picks the routes built with test hooks.
    bool hooks;
    http::verb method;
    std::string target;
    Headers headers;
    std::string body;
    http::status status;
    std::string answer;  // the whole body, or a part of it with `partial`
    bool partial = false;
    Headers answer_headers = {};  // "" = must be absent
  };
  const auto get = http::verb::get;
  const auto post = http::verb::post;
  const auto ok = http::status::ok;
  // The usual Host and bearer token; most rows use these.
  const Headers authed = {{"Host", kHost}, {"Authorization", kBearer}};
  // Marks the body as octet-stream, which a JSON command must refuse.
  const Headers as_bytes = {
      {"Host", kHost}, {"Authorization", kBearer}, {"Content-Type", "application/octet-stream"}};
  // Built from the parser's own error text, so the expected envelope follows that text whatever it
  // says.
  const std::string bad_json_text =
      "invalid JSON arguments: " + bridge::parse_arg_value("{nope").error();

  // Host must be present and name a local host on port 4100, and an Origin must be plain http on
  // that host. The token counts as "Bearer <token>", as an olvane_session cookie, or as a t= query
  // on GET, which answers with an HttpOnly, SameSite=Strict cookie; POST refuses the query form.
  // Unknown GET paths serve the page. Command errors still answer 200 in an err envelope, and an
  // empty body counts as {}. Scheme requests reach the responder with the /scheme/<name> prefix
  // removed and escapes kept.
  const Case cases[] = {
      {"no Host", false, get, "/", {{"Authorization", kBearer}}, "", http::status::forbidden, ""},
      {"foreign Host",
       false,
       get,
       "/",
       {{"Host", "evil.example:4100"}, {"Authorization", kBearer}},
       "",
       http::status::forbidden,
       ""},
      {"Host on another port",
       false,
       get,
       "/",
       {{"Host", "127.0.0.1:4101"}, {"Authorization", kBearer}},
       "",
       http::status::forbidden,
       ""},
      {"foreign Origin",
       false,
       post,
       "/ipc/greet",
       {{"Host", kHost}, {"Origin", "http://evil.example"}, {"Authorization", kBearer}},
       R"({"name":"Ana"})",
       http::status::forbidden,
       ""},
      {"Origin over https",
       false,
       get,
       "/",
       {{"Host", kHost}, {"Origin", "https://127.0.0.1:4100"}, {"Authorization", kBearer}},
       "",
       http::status::forbidden,
       ""},
      {"own Origin, localhost",
       false,
       get,
       "/",
       {{"Host", "localhost:4100"},
        {"Origin", "http://localhost:4100"},
        {"Authorization", kBearer}},
       "",
       ok,
       kPageHtml},
      {"no token", false, get, "/", {{"Host", kHost}}, "", http::status::unauthorized, ""},
      {"wrong bearer token",
       false,
       post,
       "/ipc/greet",
       {{"Host", kHost}, {"Authorization", std::string("Bearer ") + kToken + "0"}},
       R"({"name":"Ana"})",
       http::status::unauthorized,
       ""},
      {"token without Bearer",
       false,
       get,
       "/",
       {{"Host", kHost}, {"Authorization", kToken}},
       "",
       http::status::unauthorized,
       ""},
      {"session cookie",
       false,
       get,
       "/",
       {{"Host", kHost}, {"Cookie", std::string("theme=dark; olvane_session=") + kToken}},
       "",
       ok,
       kPageHtml,
       false,
       {{"Set-Cookie", ""}, {"Cache-Control", "no-store"}}},
      {"cookie of another name",
       false,
       get,
       "/",
       {{"Host", kHost}, {"Cookie", std::string("olvane=") + kToken}},
       "",
       http::status::unauthorized,
       ""},
      {"query token sets the cookie",
       false,
       get,
       std::string("/?t=") + kToken,
       {{"Host", kHost}},
       "",
       ok,
       kPageHtml,
       false,
       {{"Set-Cookie",
         std::string("olvane_session=") + kToken + "; HttpOnly; SameSite=Strict; Path=/"},
        {"Content-Type", "text/html; charset=utf-8"}}},
      {"wrong query token",
       false,
       get,
       "/?t=abc",
       {{"Host", kHost}},
       "",
       http::status::unauthorized,
       ""},
      {"query token on POST",
       false,
       post,
       std::string("/ipc/greet?t=") + kToken,
       {{"Host", kHost}},
       R"({"name":"Ana"})",
       http::status::unauthorized,
       ""},
      {"asset",
       false,
       get,
       "/assets/app.js",
       authed,
       "",
       ok,
       kAppJs,
       false,
       {{"Content-Type", "text/javascript; charset=utf-8"}, {"Cache-Control", ""}}},
      {"unknown path is the page", false, get, "/folder/C:/home", authed, "", ok, kPageHtml},
      {"command reply",
       false,
       post,
       "/ipc/greet",
       authed,
       R"({"name":"Ana \"A\""})",
       ok,
       R"({"ok":"hola Ana \"A\""})",
       false,
       {{"Content-Type", "application/json"}}},
      {"async command", false, post, "/ipc/later", authed, "", ok, R"({"ok":7})"},
      {"command failure", false, post, "/ipc/refuse", authed, "{}", ok,
       R"({"err":"no \"se\" pudo"})"},
      {"empty body is {}", false, post, "/ipc/greet", authed, "", ok, "missing required key name",
       true},
      {"not JSON", false, post, "/ipc/greet", authed, "{nope", ok, err_envelope(bad_json_text)},
      {"bytes body", false, post, "/ipc/greet", as_bytes, "{\"name\":\"Ana\"}", ok,
       "used a bytes payload", true},
      {"unknown command", false, post, "/ipc/nope", authed, "{}", ok,
       R"({"err":"Command nope not found"})"},
      {"events without upgrade", false, get, "/events", authed, "", http::status::upgrade_required,
       ""},
      {"scheme without responder", false, get, "/scheme/thumb/C:/a.png", authed, "",
       http::status::not_found, ""},
      {"scheme gets method, target and Range",
       true,
       get,
       "/scheme/media/C:/v%201/a.mp4?path=x%2By&n=1",
       {{"Host", kHost}, {"Authorization", kBearer}, {"Range", "bytes=0-99"}},
       "",
       http::status::partial_content,
       "GET /C:/v%201/a.mp4?path=x%2By&n=1 | bytes=0-99",
       false,
       {{"Content-Type", "text/plain"}}},
      {"scheme answers HEAD", false, http::verb::head, "/scheme/media/file?path=a", authed, "",
       http::status::partial_content, "HEAD /file?path=a | "},
      {"scheme origins",
       false,
       get,
       "/origins",
       authed,
       "",
       ok,
       "{}",
       false,
       {{"Content-Type", "application/json"}}},
      {"other method", false, http::verb::put, "/", authed, "", http::status::method_not_allowed,
       ""},
      {"POST elsewhere", false, post, "/", authed, "", http::status::not_found, ""},
      {"emit without hooks", false, post, "/test/emit", authed, R"({"event":"x"})",
       http::status::not_found, ""},
      {"calls without hooks", false, get, "/test/calls", authed, "", http::status::not_found, ""},
      {"emit with a bad body", true, post, "/test/emit", authed, R"({"payload":1})",
       http::status::bad_request, "expected", true},
      {"emit nested as deep as arguments may", true, post, "/test/emit", authed,
       R"({"event":"x","payload":)" + nested_arrays(127) + "}", ok, R"({"ok":null})"},
      {"emit nested deeper", true, post, "/test/emit", authed,
       R"({"event":"x","payload":)" + nested_arrays(128) + "}", http::status::bad_request,
       "invalid JSON", true},
      {"emit nested 100,000 deep", true, post, "/test/emit", authed,
       R"({"event":"x","payload":)" + nested_arrays(100000) + "}", http::status::bad_request,
       "invalid JSON", true},
  };
  // Every row must come back as a Response; none opens the event stream, /events without an
  // upgrade included.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Routed routed =
        route(app, c.hooks ? *hooked : *plain, make_request(c.method, c.target, c.headers, c.body));
    ASSERT_TRUE(std::holds_alternative<Response>(routed));
    const Response& response = std::get<Response>(routed);
    EXPECT_EQ(response.result(), c.status);
    // Partial rows check only a substring, for messages whose full text comes from elsewhere.
    if (c.partial)
      EXPECT_THAT(response.body(), HasSubstr(c.answer));
    else
      EXPECT_EQ(response.body(), c.answer);
    for (const auto& [name, value] : c.answer_headers) {
      SCOPED_TRACE(name);
      // response[name] yields an empty value for an absent header, which is how "" rows check
      // absence.
      EXPECT_EQ(response[name], value);
    }
  }
}

TEST(DevbridgeRoutes, OpensTheEventStreamOnlyForAnAdmittedUpgrade) {
  testing::TestApp app;
  auto routes = app.make_routes(kPort, false);
  // A complete WebSocket upgrade header set with no credentials; the copies below add a session
  // cookie and then a foreign Origin.
  const Headers upgrade = {{"Host", kHost},
                           {"Connection", "Upgrade"},
                           {"Upgrade", "websocket"},
                           {"Sec-WebSocket-Version", "13"},
                           {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}};
  Headers with_cookie = upgrade;
  with_cookie.emplace_back("Cookie", std::string("olvane_session=") + kToken);
  Headers foreign = with_cookie;
  foreign.emplace_back("Origin", "http://evil.example");

  // Only the upgrade carrying the cookie opens the stream; it needs no Authorization header.
  EXPECT_TRUE(std::holds_alternative<OpenEventStream>(
      route(app, *routes, make_request(http::verb::get, "/events", with_cookie, ""))));
  // Without credentials, or with a foreign Origin despite the cookie, the answer is a Response
  // that is not 200.
  for (const Headers* refused : std::initializer_list<const Headers*>{&upgrade, &foreign}) {
    Routed routed = route(app, *routes, make_request(http::verb::get, "/events", *refused, ""));
    ASSERT_TRUE(std::holds_alternative<Response>(routed));
    EXPECT_NE(std::get<Response>(routed).result(), http::status::ok);
  }
}

TEST(DevbridgeRoutes, TestHooksEmitEventsAndLogCalls) {
  testing::TestApp app;
  auto routes = app.make_routes(kPort, true);
  std::vector<bridge::Event> seen;
  // The sink records every event the hub delivers.
  app.events.add_sink([&seen](const bridge::Event& event) { seen.push_back(event); });
  const Headers authed = {{"Host", kHost}, {"Authorization", kBearer}};
  const Headers as_bytes = {
      {"Host", kHost}, {"Authorization", kBearer}, {"Content-Type", "application/octet-stream"}};

  auto send = [&](std::string target, const Headers& headers, std::string body) {
    return std::get<Response>(
        route(app, *routes, make_request(http::verb::post, target, headers, std::move(body))));
  };
  // Emit answers {"ok":null}, and the payload is passed on as the sent text, key order included.
  EXPECT_EQ(
      send("/test/emit", authed, R"({"event":"fs-changed","payload":{"b":1,"a":[2]}})").body(),
      R"({"ok":null})");
  send("/test/emit", authed, R"({"event":"index-status"})");
  send("/ipc/greet", authed, R"({ "name": "Ana" })");
  send("/ipc/later", authed, "");
  // Array, bytes and invalid JSON bodies are also sent to commands, to see how each one is logged.
  send("/ipc/nope", authed, "[1]");
  send("/ipc/greet", as_bytes, "raw");
  send("/ipc/greet", authed, "{nope");

  // Draining the UI thread lets queued deliveries run before seen is read.
  app.ui.drain();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "fs-changed");
  EXPECT_EQ(seen[0].payload, R"({"b":1,"a":[2]})");
  EXPECT_EQ(seen[1].name, "index-status");
  // An emit without a payload delivers the text null.
  EXPECT_EQ(seen[1].payload, "null");

  const Routed calls =
      route(app, *routes, make_request(http::verb::get, "/test/calls", authed, ""));
  // Only command calls are logged, in call order. Args keep their original spacing, an empty body
  // logs as {}, the unknown command is still logged, the bytes call is absent and invalid JSON
  // logs as null.
  EXPECT_EQ(std::get<Response>(calls).body(), R"([{"command":"greet","args":{ "name": "Ana" }},)"
                                              R"({"command":"later","args":{}},)"
                                              R"({"command":"nope","args":[1]},)"
                                              R"({"command":"greet","args":null}])");
}

// The log keeps the newest calls that fit its budget, and the newest call
// even when it alone is over it.
TEST(DevbridgeRoutes, TestHooksCallLogDropsTheOldestBeyondItsBudget) {
  testing::TestApp app;
  // Each numbered call below logs an entry of exactly this length, because n is a single digit.
  const std::string entry = R"({"command":"greet","args":{"n":1}})";
  RouteConfig config{{testing::kToken, kPort}, true};
  // The budget holds two such entries, so the third call pushes out the first.
  config.call_log_bytes = 2 * entry.size();
  auto routes = std::make_shared<Routes>(std::move(config), app.page.table(), app.ui,
                                         app.dispatcher, app.events, app.schemes);
  const Headers authed = {{"Host", kHost}, {"Authorization", kBearer}};
  auto call = [&](std::string body) {
    (void)route(app, *routes, make_request(http::verb::post, "/ipc/greet", authed, body));
  };
  auto log = [&] {
    return std::get<Response>(
               route(app, *routes, make_request(http::verb::get, "/test/calls", authed, "")))
        .body();
  };

  for (const char* n : {"1", "2", "3"}) call(std::string(R"({"n":)") + n + "}");
  EXPECT_EQ(log(), R"([{"command":"greet","args":{"n":2}},{"command":"greet","args":{"n":3}}])");
  // 2 * entry.size() letters make this entry larger than the whole budget on its own.
  call(R"({"name":")" + std::string(2 * entry.size(), 'a') + R"("})");
  EXPECT_EQ(log(), R"([{"command":"greet","args":{"name":")" + std::string(2 * entry.size(), 'a') +
                       R"("}}])");
}

TEST(DevbridgeRoutes, TestHooksQueueChooserAnswers) {
  testing::TestApp app;
  std::vector<std::optional<std::string>> queued;
  RouteConfig config{{testing::kToken, kPort}, true};
  // The hook rejects paths not starting with "C:" and queues the rest, with nullopt standing for a
  // cancel.
  config.queue_pick_answer = [&queued](std::optional<std::string> path) {
    if (path && !path->starts_with("C:")) return false;
    queued.push_back(std::move(path));
    return true;
  };
  auto routes = std::make_shared<Routes>(std::move(config), app.page.table(), app.ui,
                                         app.dispatcher, app.events, app.schemes);
  const Headers authed = {{"Host", kHost}, {"Authorization", kBearer}};
  struct Case {
    const char* body;
    http::status status;
  };
  // A body must be an object with either a path or cancel true. Both together, cancel false, a
  // path the hook rejects, or an array all answer 400.
  const Case cases[] = {
      {R"({"path":"C:\\fotos"})", http::status::ok},
      {R"({"cancel":true})", http::status::ok},
      {R"({"path":"Q:\\x"})", http::status::bad_request},
      {R"({"path":"C:\\a","cancel":true})", http::status::bad_request},
      {R"({"cancel":false})", http::status::bad_request},
      {"[1]", http::status::bad_request},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto response = std::get<Response>(
        route(app, *routes, make_request(http::verb::post, "/test/pick", authed, c.body)));
    EXPECT_EQ(response.result(), c.status);
  }
  // Only the two accepted answers were queued, in order.
  EXPECT_EQ(queued, (std::vector<std::optional<std::string>>{"C:\\fotos", std::nullopt}));

  // Without test hooks the pick endpoint does not exist, so it answers 404.
  auto without_hooks = app.make_routes(kPort, false);
  const auto refused = std::get<Response>(
      route(app, *without_hooks,
            make_request(http::verb::post, "/test/pick", authed, R"({"cancel":true})")));
  EXPECT_EQ(refused.result(), http::status::not_found);
}

}  // namespace
}  // namespace olvane::devbridge
