/*
 * Checks the media responder end to end over loopback HTTP. It starts the responder for a test app
 * whose drive D maps to a temp tree, and reads the origin it returns to get the port and the
 * 64-character token path. It puts a 1000-byte phone preview into the manager's RAM cache. It then
 * sends each case twice on one connection. The first answer gives the status, body and headers;
 * the number of answers shows whether the responder kept the connection open.
 */
#include "media_server/media_responder.h"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>
#include <string>
#include <vector>

#include "app/test_app.h"
#include "fs/temp_tree.h"
#include "loopback_http/http_exchange.h"
#include "mirtal/mirtal_manager.h"
#include "platform/temp_dir.h"

namespace olvane::media_server {
namespace {

namespace http = boost::beast::http;
using loopback_http::testing::exchange;
using loopback_http::testing::TestRequest;

TEST(MediaResponder, ServesFilesToItsOwnHostUnderItsToken) {
  olvane::testing::TempTree tree;
  // (3 << 20) + 17 is 3145745 bytes, so the file is larger than 3 MiB and the open-ended range
  // case has an odd-sized tail.
  const std::string song = testing::patterned((3 << 20) + 17);
  tree.file("song.ogg", song);
  olvane::testing::TestApp app(std::nullopt,
                               platform::PathMap::from_drives_text("D:=" + tree.root().string()));
  const auto origin = start_media_responder(app.app());
  ASSERT_TRUE(origin) << origin.error().message();
  const auto url = boost::urls::parse_absolute_uri(*origin);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), "127.0.0.1");
  const auto port = static_cast<std::uint16_t>(url->port_number());
  const std::string base = std::string(url->encoded_path());  // "/media/<token>"
  // The origin path must be "/media/" followed by a 64-character token, which every case target
  // builds on.
  ASSERT_EQ(base.size(), std::string("/media/").size() + 64);
  const std::string host = "127.0.0.1:" + std::to_string(port);
  // The query holds the percent-encoded path of song.ogg on drive D, which the PathMap above
  // resolves into the temp tree.
  const std::string file = "/file?path=D%3A%5Csong%2Eogg";
  // A phone song previewed into memory.
  const auto phone = app.app().states().find<mirtal::MirtalManager>();
  ASSERT_TRUE(phone);
  // Only the first 1000 bytes are cached under "k1", so the preview cases can be told apart from
  // the full file.
  phone->ram_cache->value.put(
      "k1", {"audio/ogg", std::make_shared<const std::string>(song.substr(0, 1000))});
  const std::string size = std::to_string(song.size());

  struct Case {
    std::string label;
    http::verb method;
    std::string target;
    std::string host;
    std::string range;
    int status;
    std::string body;
    // Defaults to empty because only 206 answers should carry a Content-Range header.
    std::string content_range = "";
  };
  std::string wrong_token = base;
  // Flipping the last token character between '0' and '1' always gives a token that differs from
  // the real one by exactly one character.
  wrong_token.back() = wrong_token.back() == '0' ? '1' : '0';
  const Case cases[] = {
      {"whole file", http::verb::get, base + file, host, "", 200, song},
      {"range", http::verb::get, base + file, host, "bytes=100-199", 206, song.substr(100, 100),
       "bytes 100-199/" + size},
      {"open range at the end", http::verb::get, base + file, "localhost:" + std::to_string(port),
       "bytes=3145720-", 206, song.substr(3145720),
       "bytes 3145720-" + std::to_string(song.size() - 1) + "/" + size},
      {"head", http::verb::head, base + file, host, "", 200, ""},
      {"phone preview, range ignored", http::verb::get, base + "/olvane-mirtal/ram?key=k1", host,
       "bytes=0-9", 200, song.substr(0, 1000)},
      {"unknown phone preview", http::verb::get, base + "/olvane-mirtal/ram?key=k2", host, "", 404,
       ""},
      {"phone preview without key", http::verb::get, base + "/olvane-mirtal/ram", host, "", 400,
       ""},
      {"missing file", http::verb::get, base + "/file?path=D%3A%5Cnone", host, "", 404, ""},
      {"bad token", http::verb::get, wrong_token + file, host, "", 404, ""},
      {"no token", http::verb::get, "/media" + file, host, "", 404, ""},
      {"other Host", http::verb::get, base + file, "evil.example:" + std::to_string(port), "", 403,
       ""},
      {"Host on another port", http::verb::get, base + file,
       "127.0.0.1:" + std::to_string(port + 1), "", 403, ""},
      {"other method", http::verb::post, base + file, host, "", 405, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TestRequest request{c.method, c.target, 11};
    request.set(http::field::host, c.host);
    // The Range header is sent only when a case sets it, so the other cases test the plain 200
    // path.
    if (!c.range.empty()) request.set(http::field::range, c.range);
    // A second request on the same connection shows whether it stayed open.
    const auto answers = exchange(port, {request, request});
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers[0].result_int(), c.status);
    EXPECT_TRUE(answers[0].body() == c.body);
    EXPECT_EQ(answers[0]["Content-Range"], c.content_range);
    // Only successful answers must allow any origin and keep the connection open for the second
    // request.
    if (c.status < 400) {
      EXPECT_EQ(answers[0]["Access-Control-Allow-Origin"], "*");
      EXPECT_EQ(answers.size(), 2u);
    }
    // A refusal closes the connection.
    if (c.status == 403 || c.status == 405 || c.label == "bad token") {
      EXPECT_EQ(answers.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace olvane::media_server
