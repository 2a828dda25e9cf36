/*
 * Drives the olvane-mirtal scheme handler end to end against a fake phone. SetUp has Python's
 * Pillow write sample pictures into a temporary tree, then registers the scheme on the fixture's
 * responders, runtime and manager. Each test serves tree files from a PhoneFake, connects the
 * manager to it with a manifest, and sends GET targets through ask or get, which turn the callback
 * answer into a future. Thumbnails are checked for size and quality with ImageMagick's identify,
 * and the phone's request log shows how many downloads each request caused. Members are built in
 * declaration order, so runtime_ must stay above manager_, which is built from its executor.
 */
#include "mirtal/mirtal_scheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "fs/temp_tree.h"
#include "mirtal/phone_files.h"
#include "mirtal/phone_preview.h"
#include "mirtal/phone_thumbnail.h"
#include "mirtal/run_task.h"
#include "platform/captured_process.h"
#include "platform/temp_dir.h"

namespace olvane::mirtal {
namespace {

using namespace std::chrono_literals;
using testing::phone_file;
using testing::PhoneFake;

// Pictures made by Pillow, an outside judge of the formats.
constexpr const char* kMakePictures = R"(
import sys
from PIL import Image
out = sys.argv[1]
def picture(w, h, mode="RGB"):
    img = Image.linear_gradient("L").resize((w, h)).convert(mode)
    return img
exif = Image.Exif()
exif[0x0112] = 6
picture(64, 32).save(out + "/exif6.jpg", exif=exif.tobytes())
rgba = picture(100, 50, "RGBA")
rgba.putalpha(Image.new("L", (100, 50), 0))
rgba.save(out + "/rgba.png")
picture(100, 50).save(out + "/pic.webp")
picture(100, 50).save(out + "/wide.jpg")
picture(1, 5000).save(out + "/tall.png")
picture(4000, 3000).save(out + "/photo.jpg", quality=90)
open(out + "/damaged.jpg", "wb").write(b"\xff\xd8\xff\xe0" + b"not a picture" * 40)
)";

class MirtalScheme : public ::testing::Test {
 protected:
  void SetUp() override {
    // Python gets 60 s to write every picture into the tree root. If it fails to start or exits
    // nonzero, the test stops with the process's error text.
    const auto made = platform::run_captured("/usr/bin/python3",
                                             {"-c", kMakePictures, tree_.root().string()}, 60s);
    ASSERT_TRUE(made && made->exit_code == 0) << (made ? made->err : made.error().message());
    register_mirtal_scheme(responders_, runtime_, manager_);
  }

  // The promise is shared so the callback, which may run on a runtime thread after ask returns,
  // still owns it. Returning the future lets a test keep several requests in flight before waiting
  // on any of them.
  std::future<bridge::SchemeResponse> ask(std::string target, bridge::HeaderList headers = {}) {
    auto promise = std::make_shared<std::promise<bridge::SchemeResponse>>();
    auto answer = promise->get_future();
    responders_.handle(
        "olvane-mirtal", {"GET", std::move(target), std::move(headers)},
        [promise](bridge::SchemeResponse response) { promise->set_value(std::move(response)); });
    return answer;
  }
  // Blocks until the handler answers.
  bridge::SchemeResponse get(std::string target, bridge::HeaderList headers = {}) {
    return ask(std::move(target), std::move(headers)).get();
  }
  // "<width>x<height> <quality>" of a JPEG, as ImageMagick reads it.
  std::string identify(const std::string& jpeg) const {
    // Writes the body to thumb.jpg in the tree, replacing it on each call, so ImageMagick can read
    // it. The format yields text such as "JPEG 320x160 75", and any failure yields a text that no
    // case expects.
    const auto path = tree_.file("thumb.jpg", jpeg);
    const auto run =
        platform::run_captured("/usr/bin/identify", {"-format", "%m %wx%h %Q", path.string()}, 30s);
    return run && run->exit_code == 0 ? run->out : "identify failed";
  }

  testing::TempTree tree_;
  runtime::Runtime runtime_{2, 2};
  MirtalManager manager_{runtime_.executor()};
  bridge::SchemeResponders responders_;
};

std::string thumb_target(const std::string& id) {
  return "/thumb?path=mirtal%3A%2F%2Ffile%2F" + id;
}

// A refusal carries the status alone: no headers and an empty body.
void expect_bare(const bridge::SchemeResponse& response, int status) {
  EXPECT_EQ(response.status, status);
  EXPECT_TRUE(response.headers.empty());
  EXPECT_TRUE(response.body.empty());
}

TEST_F(MirtalScheme, ThumbnailsOfPillowPictures) {
  PhoneFake phone("127.0.0.44");
  struct Case {
    const char* id;
    const char* file;
    // Size put in the manifest; 0 means the file's real size.
    std::uint64_t claimed;
    std::string made;  // "JPEG <w>x<h> 75", or empty for a bare 404
    // Whether exactly one /api/download request is expected for the first request of the case.
    bool downloads;
  };
  // Every thumbnail is scaled so its longer side is 320, small pictures included: 100x50 becomes
  // 320x160, 4000x3000 becomes 320x240, and 1x5000 keeps width 1 at height 320. The EXIF value
  // written for exif6.jpg turns its 64x32 into 160x320. Sources claiming more than
  // kThumbnailSourceMax, or zero bytes, are refused without any download.
  const Case cases[] = {
      {"exif", "exif6.jpg", 0, "JPEG 160x320 75", true},
      {"rgba", "rgba.png", 0, "JPEG 320x160 75", true},
      {"webp", "pic.webp", 0, "JPEG 320x160 75", true},
      {"wide", "wide.jpg", 0, "JPEG 320x160 75", true},
      {"tall", "tall.png", 0, "JPEG 1x320 75", true},
      {"photo", "photo.jpg", 0, "JPEG 320x240 75", true},
      {"damaged", "damaged.jpg", 0, "", true},
      {"at16", "wide16.jpg", 0, "JPEG 320x160 75", true},
      {"over16", "wide.jpg", kThumbnailSourceMax + 1, "", false},
      {"empty", "wide.jpg", 0, "", false},
      // Sends more than it claims: a picture padded past the bound.
      {"liar", "padded.jpg", 100, "", true},
  };
  // padded.jpg is photo.jpg cut or zero-filled to one byte past the bound, while its manifest
  // entry claims 100 bytes. The limit must therefore apply to the bytes received, not to the
  // claim.
  std::string padded = testing::read_file(tree_.root() / "photo.jpg");
  padded.resize(kThumbnailSourceMax + 1);
  tree_.file("padded.jpg", padded);
  // wide16.jpg sits exactly at the bound and must still be accepted; zero bytes after the picture
  // do not stop decoding.
  std::string wide16 = testing::read_file(tree_.root() / "wide.jpg");
  wide16.resize(kThumbnailSourceMax);
  tree_.file("wide16.jpg", wide16);
  std::vector<ManifestFile> files;
  for (const Case& c : cases) {
    const auto path = tree_.root() / c.file;
    // The "empty" case forces a zero size. Other cases use their claim, or the file's real size
    // when the claim is 0.
    const std::uint64_t size = std::string_view(c.id) == "empty" ? 0
                               : c.claimed > 0                   ? c.claimed
                                                                 : std::filesystem::file_size(path);
    // Each file is listed under a name other than the served file and typed image/jpeg whatever
    // its real format. PNG and WebP still succeed, so recognition rests on the bytes.
    files.push_back(phone_file(c.id, std::string("renamed.") + c.id, size, "image/jpeg"));
    testing::serve_path(phone, c.id, path);
  }
  testing::connect_to(manager_, phone, files);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The log is cleared for each case so the download count belongs to this request alone.
    phone.clear_log();
    const auto response = get(thumb_target(c.id));
    EXPECT_EQ(phone.requests_to("/api/download").size(), c.downloads ? 1u : 0u);
    if (c.made.empty()) {
      expect_bare(response, 404);
      continue;
    }
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(response.headers, (bridge::HeaderList{{"Content-Type", "image/jpeg"},
                                                    {"Cache-Control", "no-store"},
                                                    {"Access-Control-Allow-Origin", "*"}}));
    EXPECT_EQ(identify(response.body), c.made);
    // Kept: the next request fetches nothing.
    phone.clear_log();
    // A second request returns identical bytes with no new download, so successful thumbnails are
    // cached.
    EXPECT_EQ(get(thumb_target(c.id)).body, response.body);
    EXPECT_TRUE(phone.requests_to("/api/download").empty());
  }
  // Failures are not kept: a failed thumbnail is fetched again.
  phone.clear_log();
  expect_bare(get(thumb_target("damaged")), 404);
  EXPECT_EQ(phone.requests_to("/api/download").size(), 1u);
}

TEST_F(MirtalScheme, AtMostFourThumbnailsAtOnce) {
  PhoneFake phone("127.0.0.45");
  const auto wide = tree_.root() / "wide.jpg";
  std::vector<ManifestFile> files;
  for (int i = 0; i < 10; ++i) {
    const std::string id = "w" + std::to_string(i);
    files.push_back(phone_file(id, id + ".jpg", std::filesystem::file_size(wide)));
    testing::serve_path(phone, id, wide, 300);
  }
  files.push_back(phone_file("same", "same.jpg", std::filesystem::file_size(wide)));
  testing::serve_path(phone, "same", wide, 300);
  testing::connect_to(manager_, phone, files);

  std::vector<std::future<bridge::SchemeResponse>> answers;
  // Ten different pictures are requested without waiting. The phone's peak of simultaneous
  // downloads shows that at most four run together.
  for (int i = 0; i < 10; ++i) answers.push_back(ask(thumb_target("w" + std::to_string(i))));
  for (auto& answer : answers) EXPECT_EQ(answer.get().status, 200);
  EXPECT_EQ(phone.peak_downloads(), 4);

  // Five at once for one picture: four hold a permit and fetch it; the fifth
  // gets its permit once the picture is kept and answers from the cache.
  phone.clear_log();
  answers.clear();
  for (int i = 0; i < 5; ++i) answers.push_back(ask(thumb_target("same")));
  for (auto& answer : answers) EXPECT_EQ(answer.get().status, 200);
  EXPECT_EQ(phone.requests_to("/api/download").size(), 4u);
}

TEST_F(MirtalScheme, RequestsByTheirAddress) {
  PhoneFake phone("127.0.0.46");
  testing::connect_to(manager_, phone, {phone_file("song", "song.ogg", 10, "audio/ogg")});
  testing::serve_text(phone, "song", "0123456789");
  boost::asio::io_context io;
  const auto preview =
      testing::run_task(io, preview_phone_file(manager_, "mirtal://file/song", {"o", ""}));
  ASSERT_TRUE(preview) << preview.error().text;
  const std::string key = preview->stream_url->substr(std::string("o/ram?key=").size());

  struct Case {
    std::string target;
    bridge::HeaderList headers;
    int status;
  };
  // Missing or misspelled parameters give 400, and names are case-sensitive, so Path is not path.
  // Percent-escapes that do not decode to valid UTF-8, such as %FF or a lone %C3, also give 400. A
  // well-formed path naming no file, or an unknown key, gives 404. A Range header still yields all
  // ten bytes with 200, and any route carrying a key parameter is served like /ram.
  const Case cases[] = {
      {"/thumb", {}, 400},
      {"/thumb?x=1&Path=2", {}, 400},
      {"/thumb?path=%FF", {}, 400},
      {"/thumb?path=mirtal%3A%2F%2Froot", {}, 404},
      {"/thumb?path=mirtal%3A%2F%2Ffile%2Fnone", {}, 404},
      {"/ram", {}, 400},
      {"/ram?path=" + key, {}, 400},
      {"/ram?key=%C3", {}, 400},
      {"/ram?key=" + key + "x", {}, 404},
      {"/ram?key=" + key, {{"Range", "bytes=2-3"}}, 200},
      {"/any/route?x=1&key=" + key, {}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto response = get(c.target, c.headers);
    if (c.status != 200) {
      expect_bare(response, c.status);
      continue;
    }
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "0123456789");
    // The stream keeps the manifest's audio/ogg type, with the same no-store and cross-origin
    // headers as thumbnails.
    EXPECT_EQ(response.headers, (bridge::HeaderList{{"Content-Type", "audio/ogg"},
                                                    {"Cache-Control", "no-store"},
                                                    {"Access-Control-Allow-Origin", "*"}}));
  }
}

TEST(PhoneThumbnail, RefusesWhatIsNoPicture) {
  // Input that is no picture, empty included, fails with a text rather than producing a thumbnail.
  EXPECT_EQ(make_phone_thumbnail("").error().text, "Imagen no reconocida");
  EXPECT_EQ(make_phone_thumbnail("just some words").error().text, "Imagen no reconocida");
}

}  // namespace
}  // namespace olvane::mirtal
