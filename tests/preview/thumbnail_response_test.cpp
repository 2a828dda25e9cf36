/*
 * Checks build_thumbnail_response from start to finish. Each test makes real picture files in a
 * PreviewTree with a conversion tool, asks for them through a /thumb URI that carries the
 * drive-style path, and checks the status, headers and decoded body. Member order in the fixture
 * means the XDG variables already point into the tree when the ThumbnailCache is built and while
 * every request runs. One cache is kept for the whole test, and several tests lock its mutex to
 * count or plant entries. This shows which outcomes are remembered, how a key is formed and when
 * entries are evicted.
 */
#include "preview/thumbnail_response.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/text_case.h"
#include "preview/env_override.h"
#include "preview/preview_fixtures.h"
#include "preview/preview_tables.h"

namespace olvane::preview {
namespace {

using testing::PreviewTree;
using testing::run_tool;
using testing::shell_quoted;

// Builds the request URI the handler parses, with the path percent-encoded as the only query
// value.
std::string thumb_uri(const std::string& path) { return "/thumb?path=" + percent_encode_all(path); }

// Keeps the desktop's own thumbnail cache and thumbnailers out of the tests.
class ThumbnailTest : public ::testing::Test {
 protected:
  // Declared first because members are built in declaration order: env_ reads tree_.root() in its
  // initializer, and cache_ is built only after the variables are set.
  PreviewTree tree_;
  testing::EnvOverride env_{{"XDG_CACHE_HOME", (tree_.root() / ".cache").string()},
                            {"XDG_DATA_HOME", (tree_.root() / ".share").string()},
                            {"XDG_DATA_DIRS", (tree_.root() / ".none").string()}};
  // Shared by every request in one test, so an entry stored by one request can answer a later one;
  // tests lock cache_.mutex before touching cache_.value.
  ThumbnailCache cache_;

  // Runs the conversion tool and writes its output to file inside the tree. The optional format is
  // a prefix such as PNG48: or JPG: that forces the encoding whatever the extension says, which is
  // how jpeg_inside.png comes to hold JPEG data.
  void make(const std::string& file, const std::string& args, const std::string& format = "") {
    run_tool(testing::convert_tool() + " " + args + " " +
             shell_quoted(format + (tree_.root() / file).string()));
  }
  // Takes a path relative to the tree, turns it into the drive form given by PreviewTree::win, and
  // sends it through the same URI route a client would use.
  HttpAnswer request(const std::string& relative) {
    return build_thumbnail_response(tree_.drives(), thumb_uri(PreviewTree::win(relative)), cache_);
  }
};

// The longer side of each picture is scaled to 320 and the other side keeps the ratio, so
// 2000x1000 gives 320x160 and 640x480 gives 320x240. Small pictures are enlarged as well: 16x16
// becomes 320x320 and 50x25 becomes 320x160.
TEST_F(ThumbnailTest, DecodedFormatsFitTheBox) {
  make("wide.png", "-size 2000x1000 gradient:red-blue");
  make("wide_alpha.png", "-size 2000x1000 gradient:red-none");
  make("deep.png", "-size 200x100 gradient:white-black -depth 16", "PNG48:");
  make("deep_alpha.png", "-size 200x100 gradient:white-none -depth 16", "PNG64:");
  make("grey_alpha.png", "-size 100x50 gradient:black-none -colorspace Gray", "PNG32:");
  make("tall.png", "-size 1x5000 xc:green");
  make("photo.JPG", "-size 640x480 plasma:fractal");
  make("jpeg_inside.png", "-size 100x50 xc:orange", "JPG:");
  make("anim.gif", "-size 64x32 xc:red");
  make("clear.gif", "-size 64x32 xc:none");
  make("pic.webp", "-size 300x600 xc:teal");
  make("pic.bmp", "-size 50x25 xc:navy");
  make("icon.ico", "-size 16x16 xc:yellow");
  struct Case {
    std::string file;
    std::string identified;  // format, width and height of the thumbnail
  };
  // The alpha gradients, clear.gif and icon.ico come back as PNG; the others come back as JPEG,
  // including jpeg_inside.png despite its name. tall.png shows that a side scaled below one pixel
  // is held at 1, since 320/5000 of 1 is about 0.06.
  const Case cases[] = {
      {"wide.png", "JPEG 320 160"},      {"wide_alpha.png", "PNG 320 160"},
      {"deep.png", "JPEG 320 160"},      {"deep_alpha.png", "PNG 320 160"},
      {"grey_alpha.png", "PNG 320 160"}, {"tall.png", "JPEG 1 320"},
      {"photo.JPG", "JPEG 320 240"},     {"jpeg_inside.png", "JPEG 320 160"},
      {"anim.gif", "JPEG 320 160"},      {"clear.gif", "PNG 320 160"},
      {"pic.webp", "JPEG 160 320"},      {"pic.bmp", "JPEG 320 160"},
      {"icon.ico", "PNG 320 320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const HttpAnswer answer = request(c.file);
    ASSERT_EQ(answer.status, 200);
    // The expected MIME type is derived from the expected format. The header list is compared
    // whole, so an extra, missing or reordered header fails.
    const std::string mime = c.identified.starts_with("PNG") ? "image/png" : "image/jpeg";
    const decltype(answer.headers) headers = {{"Content-Type", mime},
                                              {"Cache-Control", "max-age=3600"},
                                              {"Access-Control-Allow-Origin", "*"}};
    EXPECT_EQ(answer.headers, headers);
    EXPECT_EQ(testing::identify_bytes(tree_, answer.body), c.identified);
  }
  // 16-bit pictures with alpha keep their 16-bit samples; JPEGs are baseline.
  const auto deep = tree_.file("deep.out", request("deep_alpha.png").body);
  // %z prints the bit depth, so 16 shows the samples of deep_alpha.png were not reduced to 8 bits.
  EXPECT_EQ(run_tool("/usr/bin/identify -format '%z' " + shell_quoted(deep)), "16");
  const auto jpeg = tree_.file("wide.out", request("wide.png").body);
  // Interlace None with quality 75 pins the JPEG encoder settings the handler uses.
  EXPECT_EQ(run_tool("/usr/bin/identify -format '%[interlace] %Q' " + shell_quoted(jpeg)),
            "None 75");
}

TEST_F(ThumbnailTest, SidewaysPhotoIsTurnedUpright) {
  // 200x100 stored, left half red and right half blue; orientation 6 means
  // "turn 90 degrees clockwise to view": upright it is 100x200, red on top.
  make("sideways.jpg", "-size 100x100 xc:red -size 100x100 xc:blue +append");
  run_tool("exiftool -q -overwrite_original -Orientation=6 -n " +
           shell_quoted(tree_.root() / "sideways.jpg"));
  const HttpAnswer answer = request("sideways.jpg");
  ASSERT_EQ(answer.status, 200);
  // 160x320 is the upright 100x200 with its longer side scaled to 320; a stored 200x100 left
  // unturned would give 320x160.
  EXPECT_EQ(testing::identify_bytes(tree_, answer.body), "JPEG 160 320");
  const auto out = tree_.file("upright.jpg", answer.body);
  // Samples the pixel at (80,20), in the top quarter of the 160x320 result. It prints 1 only when
  // that pixel is red and not blue, which holds only if the turn went clockwise.
  const std::string top = run_tool(testing::convert_tool() + " " + shell_quoted(out) +
                                   " -crop 1x1+80+20 -format '%[fx:r>0.5&&b<0.5]' info:");
  EXPECT_EQ(top, "1");
}

TEST_F(ThumbnailTest, AreaAveragingMixesNeighbours) {
  // Alternating black and white columns halved in width average to grey.
  make("stripes.png", "-size 640x2 xc: -fx 'i%2' -colorspace Gray -depth 8");
  const HttpAnswer answer = request("stripes.png");
  ASSERT_EQ(answer.status, 200);
  const auto out = tree_.file("stripes.jpg", answer.body);
  // Passes when the mean is within 0.03 of mid-grey. A resize that kept only one column of each
  // pair would give a mean near 0 or 1.
  const std::string mean = run_tool(testing::convert_tool() + " " + shell_quoted(out) +
                                    " -format '%[fx:abs(mean-0.5)<0.03]' info:");
  EXPECT_EQ(mean, "1");
}

// A bad request gets a bare status with no headers and no body. The status is 400 when the path
// parameter is absent or its escape does not decode. It is 404 for an empty path, a missing file,
// a folder with a picture name, or content that does not decode.
TEST_F(ThumbnailTest, StatusesWithoutHeaders) {
  tree_.folder("album.png");
  tree_.file("broken.png", "not a png at all");
  struct Case {
    std::string uri;
    int status;
  };
  const Case cases[] = {
      {"/thumb", 400},
      {"/thumb?path=%FF", 400},
      {"/thumb?path=", 404},
      {thumb_uri(PreviewTree::win("missing.png")), 404},
      {thumb_uri(PreviewTree::win("album.png")), 404},
      {thumb_uri(PreviewTree::win("broken.png")), 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const HttpAnswer answer = build_thumbnail_response(tree_.drives(), c.uri, cache_);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_TRUE(answer.headers.empty());
    EXPECT_TRUE(answer.body.empty());
  }
  // Only the decoding failure leaves an entry behind; the other failures leave the cache as it
  // was.
  std::lock_guard lock(cache_.mutex);
  EXPECT_EQ(cache_.value.size(), 1u) << "only the broken file is remembered";
}

TEST_F(ThumbnailTest, PicturesTooLargeToDecodeAreRefusedFromTheirHeader) {
  // A thumbnailer for PNG files that only notes each file it is asked for.
  const auto script =
      tree_.file(".bin/thumbnailer",
                 "#!/bin/sh\necho \"$1\" >> '" + (tree_.root() / "runs").string() + "'\nexit 1\n");
  // Made executable so the thumbnailer entry can run it. The script appends its first argument to
  // runs and exits 1, so every call leaves a trace and produces nothing.
  chmod(script.c_str(), 0755);
  // Written under the XDG_DATA_HOME set by the fixture; the entry claims image/png and passes %i
  // and %o as input and output.
  tree_.file(".share/thumbnailers/png.thumbnailer",
             "[Thumbnailer Entry]\nExec=" + script.string() + " %i %o\nMimeType=image/png;\n");
  // 25,000 by 25,000 grey pixels: 625 MB decoded, 0.6 MB on disk.
  const auto maker = tree_.file("make_huge.py", R"(import struct, sys, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
z = zlib.compressobj(1)
data = b''.join(z.compress(bytes(25001)) for _ in range(25000)) + z.flush()
header = struct.pack('>IIBBBBB', 25000, 25000, 8, 0, 0, 0, 0)
open(sys.argv[1], 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
                              chunk(b'IDAT', data) + chunk(b'IEND', b''))
)");
  // The header declares 25000x25000 while each row is 25001 zero bytes, one filter byte and 25000
  // samples, which compress to little. The case table expects a 404 that never reaches the
  // thumbnailer, so the file is refused from its declared size.
  run_tool("python3 " + shell_quoted(maker) + " " + shell_quoted(tree_.root() / "huge.png"));
  make("small.png", "-size 40x20 xc:red");
  tree_.file("broken.png", "not a png at all");
  struct Case {
    std::string file;
    int status;
    bool thumbnailer_asked;
  };
  const Case cases[] = {
      {"huge.png", 404, false},
      {"small.png", 200, false},
      // Other decoding failures still go to the desktop's thumbnailers.
      {"broken.png", 404, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Removed before each case, so the existence of runs afterwards tells whether this request,
    // not an earlier one, reached the thumbnailer.
    std::filesystem::remove(tree_.root() / "runs");
    EXPECT_EQ(request(c.file).status, c.status);
    EXPECT_EQ(std::filesystem::exists(tree_.root() / "runs"), c.thumbnailer_asked);
  }
}

// A 4x4 SVG padded with 3 << 20 spaces comes back byte for byte with its own type. With 2 << 20
// more spaces, big.svg gets 404 and is the only one cached, so Logo.svg passed through without a
// cache entry.
TEST_F(ThumbnailTest, SmallSvgPassesThroughUncached) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>" + std::string(3 << 20, ' ');
  tree_.file("Logo.svg", svg);
  tree_.file("big.svg", svg + std::string(2 << 20, ' '));
  const HttpAnswer answer = request("Logo.svg");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.headers.front().second, "image/svg+xml");
  EXPECT_EQ(answer.body, svg);
  EXPECT_EQ(request("big.svg").status, 404);
  std::lock_guard lock(cache_.mutex);
  EXPECT_EQ(cache_.value.size(), 1u) << "only the large SVG is remembered";
}

TEST_F(ThumbnailTest, CacheKeysAndEviction) {
  make("pic.png", "-size 20x10 xc:red");
  const auto path = tree_.root() / "pic.png";
  PreviewTree::set_mtime(path, 1'700'000'000);
  ASSERT_EQ(request("pic.png").status, 200);
  // Recomputes the cache key from the lower-cased drive path, the device, the inode and the
  // modification time in milliseconds. A changed time or a different file therefore gives another
  // key.
  const auto key_of = [](const std::filesystem::path& file, std::string_view path) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    // stat is read in whole seconds here, so a time of 1'700'000'000 s becomes 1'700'000'000'000
    // ms.
    const std::int64_t ms = static_cast<std::int64_t>(info.st_mtime) * 1000;
    return thumbnail_cache_key(platform::to_lower_full(path), info.st_dev, info.st_ino, ms);
  };
  const std::string key = key_of(path, PreviewTree::win("pic.png"));
  // PIC.PNG is empty and would fail to decode, so getting "cached" back shows the planted entry
  // answered; a time of 0 also sets its key apart from that of pic.png.
  tree_.file("PIC.PNG", "");
  PreviewTree::set_mtime(tree_.root() / "PIC.PNG", 0);
  {
    std::lock_guard lock(cache_.mutex);
    ASSERT_TRUE(cache_.value.get(key));
    // The key ignores letter case: a cached entry answers D:\PIC.PNG too.
    cache_.value.put(key_of(tree_.root() / "PIC.PNG", "D:\\pic.png"),
                     std::make_shared<CachedThumbnail>(CachedThumbnail{"cached", "image/png"}));
  }
  EXPECT_EQ(request("PIC.PNG").body, "cached");

  // A file saved again is rendered anew under its new time.
  make("pic.png", "-size 10x20 xc:blue");
  // The time moves 100 s forward, so the key changes and the blue 10x20 picture is rendered again
  // as 160x320 instead of the old entry being served.
  PreviewTree::set_mtime(path, 1'700'000'100);
  EXPECT_EQ(testing::identify_bytes(tree_, request("pic.png").body), "JPEG 160 320");

  // Each of these 129 failures is stored. The test expects the cache to end at exactly
  // kThumbnailCacheSize entries, with the first key of pic.png, unused since, pushed out.
  for (int i = 0; i < 129; ++i) {
    const std::string name = "n" + std::to_string(i) + ".none";
    tree_.file(name, "x");
    EXPECT_EQ(request(name).status, 404);
  }
  std::lock_guard lock(cache_.mutex);
  EXPECT_EQ(cache_.value.size(), kThumbnailCacheSize);
  EXPECT_FALSE(cache_.value.get(key));
}

// A name swapped from one picture to another with the same time: the cached
// thumbnail of the first is not handed out for the second.
TEST_F(ThumbnailTest, CachedThumbnailsBelongToTheFileNotItsName) {
  make("red.png", "-size 20x10 xc:red");
  make("green.png", "-size 20x10 xc:green");
  const auto root = tree_.root();
  PreviewTree::set_mtime(root / "red.png", 1'700'000'000);
  PreviewTree::set_mtime(root / "green.png", 1'700'000'000);
  // Through the symlink, x.png first resolves to red.png, so its thumbnail is red.
  std::filesystem::create_symlink(root / "red.png", root / "x.png");
  const HttpAnswer red = request("x.png");
  ASSERT_EQ(red.status, 200);
  std::filesystem::remove(root / "x.png");
  // The name becomes a hard link to green.png with the same time, so only the device and inode in
  // the key tell the two files apart.
  std::filesystem::create_hard_link(root / "green.png", root / "x.png");
  const HttpAnswer green = request("green.png");
  ASSERT_EQ(green.status, 200);
  ASSERT_NE(green.body, red.body);
  // Whether it is served from the entry of green.png or rendered again, the body must equal green,
  // never the red thumbnail cached under the same name and time.
  EXPECT_EQ(request("x.png").body, green.body);
}

}  // namespace
}  // namespace olvane::preview
