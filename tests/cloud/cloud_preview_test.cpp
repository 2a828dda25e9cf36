// Cloud previews through get_file_preview and the olvane-cloud scheme,
// against this test's session of the cloud fake.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "bridge/scheme_responders.h"
#include "cloud/cloud_fixture.h"

namespace olvane::testing {
namespace {

using cloud::CloudNode;
using cloud::CloudProvider;
using nlohmann::json;

// Every preview stream address starts with this; stream_of keeps only the part after the host,
// "/ram?key=…", as the scheme target.
constexpr const char* kStreamPrefix = "olvane-cloud://localhost/ram?key=";
// Suffix added to the mime type of a file that is shown only by name because it is over 20 MB.
constexpr const char* kTooLarge = " (En la nube · >20 MB, usa Abrir en navegador)";

class CloudPreviewTest : public CloudAppTest {
 protected:
  // Both providers start with a planted session, so the header checks below expect "Bearer
  // g-token" or "Bearer o-token".
  CloudPreviewTest() {
    plant(session(CloudProvider::kGdrive, "g-token"));
    plant(session(CloudProvider::kOnedrive, "o-token"));
  }

  // Lists a node as a directory listing would, under the mutex of the map the manager shares; a
  // second call for the same provider and id replaces the first.
  void node(CloudProvider provider, const std::string& id, CloudNode made) {
    std::unique_lock lock(manager().nodes->mutex);
    manager().nodes->value.insert_or_assign({provider, id}, std::move(made));
  }
  static CloudNode file(std::string name, std::string mime, std::uint64_t size) {
    CloudNode made;
    made.name = std::move(name);
    made.mime_type = std::move(mime);
    made.size = size;
    // A fixed modification time, which the image preview test expects to see passed through
    // unchanged.
    made.modified_ms = 1'700'000'000'000;
    return made;
  }
  static CloudNode with_thumbnail(std::string url) {
    CloudNode made = file("a.png", "image/png", 10);
    made.thumbnail_url = std::move(url);
    return made;
  }

  // On failure the body is the error text, which PreviewFailures compares as a JSON string.
  json preview(const std::string& path, bool expect_ok = true) {
    auto [ok, body] = call("get_file_preview", {{"path", path}});
    EXPECT_EQ(ok, expect_ok) << path << ": " << body.dump();
    return body;
  }

  bridge::SchemeResponse scheme(const std::string& target) {
    // The promise is shared so that the callback can still set it after a timeout has thrown here
    // and this frame is gone.
    auto done = std::make_shared<std::promise<bridge::SchemeResponse>>();
    auto answer = done->get_future();
    app_->app().scheme_responders().handle(
        "olvane-cloud", {"GET", target, {}},
        [done](bridge::SchemeResponse response) { done->set_value(std::move(response)); });
    // A responder that never calls back fails the test after 30 seconds instead of hanging it.
    if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      throw std::runtime_error("no answer for " + target);
    return answer.get();
  }

  // The scheme answer of a preview's stream address.
  bridge::SchemeResponse stream_of(const json& shown) {
    const std::string url = shown["stream_url"];
    EXPECT_TRUE(url.starts_with(kStreamPrefix)) << url;
    // The responder takes a target of path and query, not a full address, so the scheme and host
    // are cut off.
    return scheme(url.substr(std::string("olvane-cloud://localhost").size()));
  }

  // The fake logs headers as [name, value] pairs. The first exact name match wins, and a missing
  // header gives nullopt.
  static std::optional<std::string> header(const json& logged, const std::string& name) {
    for (const auto& pair : logged["headers"])
      if (pair[0] == name) return pair[1].get<std::string>();
    return std::nullopt;
  }
};

// Every text preview asks for bytes 0 to 262143, the first 256 KiB, and is marked truncated when
// the file is larger: t1 at 1 MiB returns 262144 characters, while t2 at 100 bytes comes back
// whole.
TEST_F(CloudPreviewTest, TextPreviewsReadAtMostTheFirst256KiB) {
  struct Case {
    std::string id;
    std::optional<CloudNode> listed;
    json content;
    std::string kind;
    json language;
    bool truncated;
    std::uint64_t size;
    std::size_t text_length;
  };
  const std::vector<Case> cases = {
      {"t1",
       file("notes.txt", "text/plain", 1 << 20),
       {{"size", 1 << 20}},
       "text",
       "txt",
       true,
       1 << 20,
       262'144},
      {"t2", file("README.md", "", 100), {{"size", 100}}, "markdown", "md", false, 100, 100},
      {"t3", file("LICENSE", "text/plain", 30), {{"size", 30}}, "text", nullptr, false, 30, 30},
      {"t4",
       file("server.log", "", 30u << 20),
       {{"size", 30 << 20}},
       "text",
       "log",
       true,
       30u << 20,
       262'144},
      // A provider that sends the whole file anyway, of a size nobody gave.
      {"t5",
       file("big.csv", "text/csv", 0),
       {{"size", 1 << 20}, {"ignore_range", true}},
       "text",
       "csv",
       true,
       262'144,
       262'144},
      {"t6.json",
       std::nullopt,
       {{"size", 12}, {"text", "{\"a\": 1}"}},
       "text",
       "json",
       false,
       12,
       12},
  };
  json contents;
  for (const Case& c : cases) contents[c.id] = c.content;
  fake_.contents(contents);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // t6.json is never listed, so its name, its "json" language and its size come from the id and
    // the download alone.
    if (c.listed) node(CloudProvider::kGdrive, c.id, *c.listed);
    const json shown = preview("gdrive://" + c.id);
    EXPECT_EQ(shown["kind"], c.kind);
    EXPECT_EQ(shown["language"], c.language);
    EXPECT_EQ(shown["truncated"], c.truncated);
    // For t5 the listing gives size 0 and the provider ignores the range, so the size shown is the
    // 262144 bytes kept, not the 1 MiB sent.
    EXPECT_EQ(shown["size"], c.size);
    EXPECT_EQ(shown["text_content"].get<std::string>().size(), c.text_length);
    EXPECT_EQ(shown["stream_url"], nullptr);
    // No case sets a creation time, and each preview reports 0.
    EXPECT_EQ(shown["created_ms"], 0);
    // Ids travel as one path segment, every byte but letters, digits and "-_~!" escaped.
    const std::string segment = std::regex_replace(c.id, std::regex("\\."), "%2E");
    // Exactly one request per id: the preview makes one ranged download to that path and nothing
    // else.
    const json sent = fake_.requests_to("/drive/v3/files/" + segment);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(header(sent[0], "Range"), "bytes=0-262143");
    EXPECT_EQ(header(sent[0], "Authorization"), "Bearer g-token");
  }
}

// Images and PDFs are downloaded whole into the RAM cache and served through the olvane-cloud
// scheme under a 32-hex-digit key. The end of this test shows the cache keeping only the 24 newest
// entries.
TEST_F(CloudPreviewTest, ImagesAndDocumentsStreamFromMemoryUntilEvicted) {
  fake_.contents({{"p1", {{"size", 5 << 20}, {"text", "jpg"}}},
                  {"plan.pdf", {{"size", 2000}, {"text", "%PDF"}}}});
  node(CloudProvider::kGdrive, "p1", file("PHOTO.JPG", "image/jpeg", 5 << 20));
  node(CloudProvider::kGdrive, "doc1", file("Informe", "application/vnd.google-apps.document", 0));

  const json photo = preview("gdrive://p1");
  EXPECT_EQ(photo["kind"], "image");
  EXPECT_EQ(photo["name"], "PHOTO.JPG");
  EXPECT_EQ(photo["mime"], "image/jpeg");
  EXPECT_EQ(photo["modified_ms"], 1'700'000'000'000);
  EXPECT_EQ(photo["text_content"], nullptr);
  EXPECT_TRUE(std::regex_match(photo["stream_url"].get<std::string>(),
                               std::regex("olvane-cloud://localhost/ram\\?key=[0-9a-f]{32}")));
  // The 5 MiB body comes back byte for byte, with the no-store and open-origin headers the scheme
  // gives a stream answer.
  const bridge::SchemeResponse bytes = stream_of(photo);
  EXPECT_EQ(bytes.status, 200);
  EXPECT_EQ(bytes.headers, (bridge::HeaderList{{"Content-Type", "image/jpeg"},
                                               {"Cache-Control", "no-store"},
                                               {"Access-Control-Allow-Origin", "*"}}));
  EXPECT_EQ(bytes.body.size(), 5u << 20);
  EXPECT_EQ(bytes.body.substr(0, 6), "jpgjpg");

  const json document = preview("gdrive://doc1");
  EXPECT_EQ(document["kind"], "pdf");
  EXPECT_EQ(document["mime"], "application/pdf");
  EXPECT_EQ(document["name"], "Informe");
  // A Google Docs file is exported as PDF in one unranged request, and its kind and mime follow
  // the export, not the listed Docs mime.
  const json exported = fake_.requests_to("/drive/v3/files/doc1/export");
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0]["query"], "mimeType=application/pdf");
  EXPECT_EQ(header(exported[0], "Range"), std::nullopt);
  EXPECT_EQ(stream_of(document).body, "%PDF-1.4 export of doc1");

  // Never listed: named by its id, classified by that name alone.
  const json unlisted = preview("gdrive://plan.pdf");
  EXPECT_EQ(unlisted["kind"], "pdf");
  EXPECT_EQ(unlisted["name"], "plan.pdf");
  EXPECT_EQ(unlisted["mime"], "application/octet-stream");
  EXPECT_EQ(unlisted["size"], 0);
  EXPECT_EQ(unlisted["modified_ms"], 0);

  // Two previews of one file are two keys; 24 newer ones end the photo's.
  const json again = preview("gdrive://plan.pdf");
  EXPECT_NE(again["stream_url"], unlisted["stream_url"]);
  // Counting after the photo: the document, the two plan.pdf previews, then these 21 make 24 newer
  // entries. The document, 24th newest, still streams; the photo, 25th newest, answers 404 with no
  // headers.
  for (int i = 0; i < 21; ++i) preview("gdrive://plan.pdf");
  EXPECT_EQ(stream_of(document).status, 200);
  EXPECT_EQ(stream_of(photo).status, 404);
  EXPECT_TRUE(stream_of(photo).headers.empty());
}

// Anything not text, image or PDF is shown as binary. A listed file over 20 MB is never requested,
// and a small listed one is fetched once. An unlisted one is fetched up to 20 MiB, then shown with
// the suffix and size 0.
TEST_F(CloudPreviewTest, OtherFilesAreOnlyNamedAndLargeOnesNeverFetched) {
  fake_.contents({{"zip1", {{"size", 1 << 20}}}, {"huge", {{"size", 21 << 20}}}});
  node(CloudProvider::kGdrive, "v1", file("video.png", "image/png", 30u << 20));
  node(CloudProvider::kGdrive, "zip1", file("archive.zip", "application/zip", 1 << 20));
  struct Case {
    std::string id;
    std::string mime;
    std::uint64_t size;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"v1", std::string("image/png") + kTooLarge, 30u << 20, 0},
      {"zip1", "application/zip", 1 << 20, 1},
      // Not listed, so of no known size: the download stops at 20 MiB.
      {"huge", std::string("application/octet-stream") + kTooLarge, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const json shown = preview("gdrive://" + c.id);
    EXPECT_EQ(shown["kind"], "binary");
    EXPECT_EQ(shown["mime"], c.mime);
    EXPECT_EQ(shown["size"], c.size);
    EXPECT_EQ(shown["stream_url"], nullptr);
    EXPECT_EQ(shown["language"], nullptr);
    EXPECT_EQ(fake_.requests_to("/drive/v3/files/" + c.id).size(), c.requests);
  }
  // No binary preview leaves an entry in the RAM cache.
  EXPECT_EQ(manager().ram_cache->value.size(), 0u);
}

// Graph's content address sends the client on to a download address. That second request carries
// no Authorization header, and its Host names the fake's own port.
TEST_F(CloudPreviewTest, OneDriveContentHopsToItsDownloadWithoutTheToken) {
  fake_.contents({{"od1", {{"size", 300}, {"text", "png"}}}});
  node(CloudProvider::kOnedrive, "od1", file("pic.png", "image/png", 300));
  const json shown = preview("onedrive://od1");
  EXPECT_EQ(shown["kind"], "image");
  EXPECT_EQ(stream_of(shown).body.size(), 300u);
  const json asked = fake_.requests_to("/v1.0/me/drive/items/od1/content");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(header(asked[0], "Authorization"), "Bearer o-token");
  const json hop = fake_.requests_to("/download/od1");
  ASSERT_EQ(hop.size(), 1u);
  EXPECT_EQ(header(hop[0], "Host"), "localhost:" + std::to_string(fake_.port()));
  EXPECT_EQ(header(hop[0], "Authorization"), std::nullopt);
}

// Failures come back as messages that name the provider and the HTTP status, and neither failure
// leaves a RAM cache entry.
TEST_F(CloudPreviewTest, PreviewFailures) {
  fake_.script({{"path", "/drive/v3/files/gone"}, {"status", 404}});
  node(CloudProvider::kGdrive, "gone", file("a.png", "image/png", 10));
  EXPECT_EQ(preview("gdrive://gone", false), "No se pudo previsualizar desde Google Drive: 404");
  fake_.script({{"path", "/download/x"}, {"status", 500}});
  EXPECT_EQ(preview("onedrive://x", false), "No se pudo previsualizar desde OneDrive: 500");
  EXPECT_EQ(manager().ram_cache->value.size(), 0u);

  // With Drive disconnected, a preview of a path padded with spaces fails with the same text as
  // listing the plain path.
  manager().disconnect(CloudProvider::kGdrive);
  EXPECT_EQ(preview(" gdrive://root ", false),
            call("cloud_list_directory",
                 {{"path", "gdrive://root"}, {"sortBy", "name"}, {"sortDir", "asc"}})
                .second);
}

TEST_F(CloudPreviewTest, PreviewWithoutAnAnswer) {
  // A manager aimed at port 1 on loopback, with no vault path and a Drive session. The failed
  // download is reported with the RAM-preview prefix.
  cloud::CloudManager closed(app_->app().runtime().executor(),
                             cloud::CloudEndpoints::at_test_base("http://127.0.0.1:1"),
                             std::nullopt);
  closed.sessions->value[CloudProvider::kGdrive] = session(CloudProvider::kGdrive, "t");
  auto result =
      boost::asio::co_spawn(app_->app().runtime().executor(),
                            closed.preview_file("gdrive://a.txt", ""), boost::asio::use_future);
  const auto preview = result.get();
  ASSERT_FALSE(preview);
  EXPECT_TRUE(preview.error().text.starts_with("Error cargando vista previa en RAM: "))
      << preview.error().text;
}

// A thumbnail target needs a path parameter that decodes to valid UTF-8, or it gets 400. A
// well-formed path with no thumbnail, or one that is not a cloud path, gets 404. A literal "+"
// stays a plus, a leading "/x" is tolerated, and with two path parameters the first is used. For
// /ram, a missing query or a bad escape gives 400, and an empty or unknown key gives 404.
TEST_F(CloudPreviewTest, SchemeAddresses) {
  node(CloudProvider::kGdrive, "a+b", with_thumbnail(fake_.base() + "/thumbs/plus"));
  node(CloudProvider::kGdrive, "bare", file("x.png", "image/png", 1));
  struct Case {
    std::string target;
    int status;
  };
  const std::vector<Case> cases = {
      {"/thumb?x=1", 400},
      {"/thumb", 400},  // no "/thumb?": a stream address without a key
      {"/thumb?path", 400},
      {"/thumb?path=gdrive%3A%2F%2F%FF", 400},
      {"/thumb?path=gdrive%3A%2F%2Fbare", 404},
      {"/thumb?path=C%3A%5Ca.png", 404},
      {"/thumb?path=gdrive://a+b", 200},
      {"/x/thumb?path=gdrive%3A%2F%2Fa%2Bb&path=no", 200},
      {"/ram", 400},
      {"/ram?key=", 404},
      {"/ram?key=%C3", 400},
      {"/ram?key=0123456789abcdef0123456789abcdef", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const bridge::SchemeResponse answer = scheme(c.target);
    EXPECT_EQ(answer.status, c.status);
    // Every error answer is bare, with no headers and no body.
    if (c.status != 200) {
      EXPECT_TRUE(answer.headers.empty());
      EXPECT_TRUE(answer.body.empty());
    }
  }
}

TEST_F(CloudPreviewTest, DriveThumbnails) {
  // The fake's session reached under the name localhost, which the test endpoints do not match, so
  // this thumbnail must be fetched without the token.
  const std::string foreign =
      "http://localhost:" + std::to_string(fake_.port()) + "/s/" + fake_.session();
  // Only the trailing "=s220" is raised to s360; the earlier "k=s220" is left as it is.
  node(CloudProvider::kGdrive, "Mixed", with_thumbnail(fake_.base() + "/thumbs/m?k=s220&z=s220"));
  node(CloudProvider::kGdrive, "retry", with_thumbnail(fake_.base() + "/thumbs/r"));
  node(CloudProvider::kGdrive, "far", with_thumbnail(foreign + "/thumbs/f"));
  node(CloudProvider::kGdrive, "huge", with_thumbnail(fake_.base() + "/thumbs/h?n=8388609"));
  // The first fetch of /thumbs/r gets 403, and the client then tries again without the token.
  fake_.script({{"path", "/thumbs/r"}, {"status", 403}});

  const bridge::SchemeResponse first = scheme("/thumb?path=gdrive%3A%2F%2FMixed");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.headers, (bridge::HeaderList{{"Content-Type", "image/png"},
                                               {"Cache-Control", "no-store"},
                                               {"Access-Control-Allow-Origin", "*"}}));
  // Another letter case of the same path is the same cached thumbnail.
  EXPECT_EQ(scheme("/thumb?path=gdrive%3A%2F%2FmIXED").body, first.body);
  const json mixed = fake_.requests_to("/thumbs/m");
  ASSERT_EQ(mixed.size(), 1u);
  // The fake sees one request for both letter cases, because the second was served from the
  // thumbnail cache.
  EXPECT_EQ(mixed[0]["query"], "k=s220&z=s360");
  EXPECT_EQ(header(mixed[0], "Authorization"), "Bearer g-token");

  EXPECT_EQ(scheme("/thumb?path=gdrive%3A%2F%2Fretry").status, 200);
  const json retried = fake_.requests_to("/thumbs/r");
  ASSERT_EQ(retried.size(), 2u);
  EXPECT_EQ(header(retried[0], "Authorization"), "Bearer g-token");
  EXPECT_EQ(header(retried[1], "Authorization"), std::nullopt);

  EXPECT_EQ(scheme("/thumb?path=gdrive%3A%2F%2Ffar").status, 200);
  const json far = fake_.requests_to("/thumbs/f");
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(header(far[0], "Authorization"), std::nullopt);

  // The huge thumbnail answers 404 and is not cached, which leaves Mixed, retry and far as the
  // three cached entries.
  EXPECT_EQ(scheme("/thumb?path=gdrive%3A%2F%2Fhuge").status, 404);
  EXPECT_EQ(manager().thumb_cache->value.size(), 3u);
}

// OneDrive's listed thumbnail addresses are fetched without the token. When one fails, the Graph
// thumbnail is asked for with the token and served as image/jpeg.
TEST_F(CloudPreviewTest, OneDriveThumbnails) {
  fake_.contents({{"fb", {{"size", 1}}}});
  CloudNode listed = with_thumbnail(fake_.base() + "/thumbs/od");
  node(CloudProvider::kOnedrive, "ok", listed);
  listed.thumbnail_url = fake_.base() + "/thumbs/broken";
  node(CloudProvider::kOnedrive, "fb", listed);
  fake_.script({{"path", "/thumbs/broken"}, {"status", 404}});

  EXPECT_EQ(scheme("/thumb?path=onedrive%3A%2F%2Fok").status, 200);
  EXPECT_EQ(header(fake_.requests_to("/thumbs/od")[0], "Authorization"), std::nullopt);

  const bridge::SchemeResponse fallback = scheme("/thumb?path=onedrive%3A%2F%2Ffb");
  EXPECT_EQ(fallback.status, 200);
  EXPECT_EQ(fallback.headers[0].second, "image/jpeg");
  const json asked = fake_.requests_to("/v1.0/me/drive/items/fb/thumbnails/0/medium/content");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(header(asked[0], "Authorization"), "Bearer o-token");

  // Neither a listed address nor a Graph thumbnail.
  EXPECT_EQ(scheme("/thumb?path=onedrive%3A%2F%2Fnone").status, 404);
  // A miss is not cached: asking twice reaches Graph twice.
  EXPECT_EQ(scheme("/thumb?path=onedrive%3A%2F%2Fnone").status, 404);
  EXPECT_EQ(fake_.requests_to("/v1.0/me/drive/items/none/thumbnails/0/medium/content").size(), 2u);
}

// Forty thumbnails, each delayed 150 ms by the fake, are requested from 40 threads at once, and
// the fake's peak of concurrent requests must be exactly 8.
TEST_F(CloudPreviewTest, AtMostEightThumbnailDownloadsAtOnce) {
  for (int i = 0; i < 40; ++i)
    node(CloudProvider::kGdrive, "t" + std::to_string(i),
         with_thumbnail(fake_.base() + "/thumbs/" + std::to_string(i) + "?delay=150"));
  std::vector<std::future<bridge::SchemeResponse>> answers;
  for (int i = 0; i < 40; ++i)
    answers.push_back(std::async(std::launch::async, [this, i] {
      return scheme("/thumb?path=gdrive%3A%2F%2Ft" + std::to_string(i));
    }));
  for (auto& answer : answers) EXPECT_EQ(answer.get().status, 200);
  EXPECT_EQ(fake_.peak(), 8);
}

}  // namespace
}  // namespace olvane::testing
