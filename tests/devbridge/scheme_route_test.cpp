// The /scheme/ route over a real loopback connection, answered by the
// application's own scheme responders.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "app/test_app.h"
#include "devbridge/bridge_fixture.h"
#include "devbridge/listener.h"
#include "fs/temp_tree.h"
#include "loopback_http/http_exchange.h"
#include "platform/temp_dir.h"

namespace olvane::devbridge {
namespace {

namespace http = boost::beast::http;
using loopback_http::testing::exchange;
using loopback_http::testing::header_names;
using loopback_http::testing::TestRequest;

// Three ranged or whole-file requests and one HEAD go to one file through the /scheme/ route; 3 <<
// 20 is 3145728 bytes, so the last valid offset is 3145727.
TEST(DevbridgeSchemes, ServesFileRangesStreamedThroughTheRoute) {
  olvane::testing::TempTree tree;
  const std::string movie = olvane::testing::patterned(3 << 20);
  tree.file("clip.mp4", movie);
  olvane::testing::TestApp app(std::nullopt,
                               platform::PathMap::from_drives_text("D:=" + tree.root().string()));
  // An empty asset table, so the route under test answers only from the application's scheme
  // responders.
  const page::PageAssetTable no_page{std::span<const page::PageAsset>()};
  // Port 0 lets the system pick a free port, which port() then reads back for the Host header and
  // the route config.
  auto server = Server::listen(app.app().runtime(), 0);
  ASSERT_TRUE(server);
  const std::uint16_t port = (*server)->port();
  (*server)->serve(std::make_shared<Routes>(RouteConfig{{testing::kToken, port}, false}, no_page,
                                            app.ui(), app.app().dispatcher(), app.app().events(),
                                            app.app().scheme_responders()),
                   app.app().events());

  // Builds an HTTP/1.1 request carrying the bearer token the routes check; an empty `range` leaves
  // out the Range header.
  auto request = [&](http::verb method, std::string target, std::string range) {
    TestRequest out{method, target, 11};
    out.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    out.set(http::field::authorization, std::string("Bearer ") + testing::kToken);
    if (!range.empty()) out.set(http::field::range, range);
    return out;
  };
  // The `path` query value is percent-encoded and names the file on drive D, which the PathMap
  // above ties to the temporary tree.
  const std::string target = "/scheme/olvane-file/file?path=D%3A%5Cclip%2Emp4";
  const auto answers = exchange(port, {request(http::verb::get, target, "bytes=1048570-1048585"),
                                       request(http::verb::get, target, ""),
                                       request(http::verb::head, target, "bytes=3145720-"),
                                       request(http::verb::get, target, "bytes=3145720-")});
  ASSERT_EQ(answers.size(), 4u);

  EXPECT_EQ(answers[0].result_int(), 206);
  EXPECT_EQ(header_names(answers[0]),
            (std::vector<std::string>{"Content-Type", "Accept-Ranges", "Content-Length",
                                      "Content-Range", "Access-Control-Allow-Origin"}));
  // 1048585 - 1048570 + 1 = 16 bytes, matching the body taken with substr(1048570, 16).
  EXPECT_EQ(answers[0]["Content-Range"], "bytes 1048570-1048585/3145728");
  EXPECT_TRUE(answers[0].body() == movie.substr(1048570, 16));

  EXPECT_EQ(answers[1].result_int(), 200);
  // Without a Range header the whole file comes back as a plain 200.
  EXPECT_EQ(answers[1]["Content-Length"], "3145728");
  EXPECT_TRUE(answers[1].body() == movie);

  EXPECT_EQ(answers[2].result_int(), 206);
  // An open range from 3145720 runs to the end: 3145728 - 3145720 = 8 bytes are announced, but
  // HEAD sends no body.
  EXPECT_EQ(answers[2]["Content-Length"], "8");
  EXPECT_TRUE(answers[2].body().empty());

  EXPECT_EQ(answers[3].result_int(), 206);
  // The same open range on GET returns those 8 bytes, ending at 3145727.
  EXPECT_EQ(answers[3]["Content-Range"], "bytes 3145720-3145727/3145728");
  EXPECT_TRUE(answers[3].body() == movie.substr(3145720));
  (*server)->stop();
}

}  // namespace
}  // namespace olvane::devbridge
