/*
 * Tests thumbnails made through the desktop thumbnailer setup. A fake thumbnailer for Matroska
 * video is registered under a private XDG data folder, and the thumbnail cache lives under a
 * private XDG cache folder. The tests cover the HTTP answers and the ThumbnailCache built on top.
 * The fake scripts write to a runs file, so each test can see how often the thumbnailer ran and
 * what it read. A last test checks how shell pictures are flattened from RGBA to RGB.
 */
#include "platform/desktop_thumbnails.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/readable_file.h"
#include "preview/env_override.h"
#include "preview/preview_fixtures.h"
#include "preview/preview_tables.h"
#include "preview/shell_thumbnail.h"
#include "preview/thumbnail_response.h"

namespace olvane::preview {
namespace {

using testing::PreviewTree;
using testing::run_tool;
using testing::shell_quoted;

// A private desktop: its own thumbnail cache and one fake thumbnailer for
// Matroska videos, which copies a prepared PNG and counts its runs.
class DesktopThumbnailTest : public ::testing::Test {
 protected:
  PreviewTree tree_;
  // env_ is declared after tree_ because its values use tree_.root(), and members are built in
  // declaration order. XDG_DATA_DIRS points at a folder that no test creates, so only the fake
  // thumbnailer can be found.
  testing::EnvOverride env_{{"XDG_CACHE_HOME", (tree_.root() / "cache").string()},
                            {"XDG_DATA_HOME", (tree_.root() / "share").string()},
                            {"XDG_DATA_DIRS", (tree_.root() / "none").string()}};

  // The script's name contains a space, so the quoted Exec line must keep it as one argument. Exec
  // passes -s, the size, the input and the output, so in the script $2 is the size, $3 the input
  // and $4 the output.
  void install_thumbnailer(const std::string& body) {
    const auto script = tree_.file("bin/fake thumbnailer", "#!/bin/sh\n" + body + "\n");
    chmod(script.c_str(), 0755);
    tree_.file("share/thumbnailers/fake.thumbnailer",
               "[Thumbnailer Entry]\nExec='" + script.string() +
                   "' -s %s %i %o\nMimeType=video/x-matroska;\n");
  }
  std::string runs() const { return testing::read_bytes(tree_.root() / "runs"); }
  std::string make_png(const std::string& name, const std::string& args) {
    const auto path = tree_.root() / name;
    run_tool(testing::convert_tool() + " " + args + " " + shell_quoted("PNG32:" + path.string()));
    return path.string();
  }
};

TEST_F(DesktopThumbnailTest, RunsTheRegisteredThumbnailerOnce) {
  // The thumbnailer hands back this 480x320 half-transparent PNG. The answer must be a 320x213
  // JPEG, which is the width scaled to 320 with the ratio kept: 320*320/480 = 213.3, rounded down
  // to 213.
  const std::string picture = make_png("shot.png", "-size 480x320 xc:'rgba(255,0,0,0.5)'");
  install_thumbnailer("echo \"$2 $(basename \"$3\") $(cat \"$3\")\" >> '" +
                      (tree_.root() / "runs").string() + "'\ncp '" + picture + "' \"$4\"");
  tree_.file("clip.mkv", "video");
  ThumbnailCache cache;
  const std::string uri = "/thumb?path=" + percent_encode_all(PreviewTree::win("clip.mkv"));
  // Both requests go through one ThumbnailCache, yet the runs file must show a single run, so the
  // second answer is not made again.
  for (int i = 0; i < 2; ++i) {
    const HttpAnswer answer = build_thumbnail_response(tree_.drives(), uri, cache);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.front().second, "image/jpeg");
    EXPECT_EQ(testing::identify_bytes(tree_, answer.body), "JPEG 320 213");
  }
  EXPECT_EQ(runs(), "320 clip.mkv video\n");
}

TEST_F(DesktopThumbnailTest, TheThumbnailerReadsTheOpenedFile) {
  // After the clip is opened, another file is renamed over its name. The thumbnailer must still
  // read "opened", so it reads the opened file and not whatever the path names now.
  install_thumbnailer("cat \"$3\" > '" + (tree_.root() / "runs").string() + "'\nexit 1");
  const auto clip = tree_.file("clip.mkv", "opened");
  const auto file = platform::ReadableFile::open(clip.string());
  ASSERT_TRUE(file);
  tree_.file("other.mkv", "named now");
  std::filesystem::rename(tree_.root() / "other.mkv", clip);
  EXPECT_FALSE(platform::desktop_thumbnail_png(clip.string(), file->descriptor(), 0, 320));
  EXPECT_EQ(runs(), "opened");
}

TEST_F(DesktopThumbnailTest, NoThumbnailIsRememberedAs404) {
  install_thumbnailer("echo run >> '" + (tree_.root() / "runs").string() + "'\nexit 1");
  tree_.file("clip.mkv", "video");
  tree_.file("notes.xyz", "nothing registered");
  ThumbnailCache cache;
  // The thumbnailer fails, and two requests for clip.mkv must run it only once, so the 404 is
  // kept. notes.xyz has no thumbnailer for its type and must not run the script.
  for (const std::string name : {"clip.mkv", "clip.mkv", "notes.xyz"}) {
    const std::string uri = "/thumb?path=" + percent_encode_all(PreviewTree::win(name));
    EXPECT_EQ(build_thumbnail_response(tree_.drives(), uri, cache).status, 404);
  }
  EXPECT_EQ(runs(), "run\n");
}

TEST_F(DesktopThumbnailTest, TakesAFreshCacheEntryFirst) {
  install_thumbnailer("exit 1");
  const auto video = tree_.file("movie.mkv", "video");
  // The cache entry is named by the MD5 of the file's URI and carries a Thumb::MTime equal to the
  // file's modification time in seconds.
  PreviewTree::set_mtime(video, 1'600'000'000);
  gchar* uri = g_filename_to_uri(video.c_str(), nullptr, nullptr);
  gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri, -1);
  std::filesystem::create_directories(tree_.root() / "cache/thumbnails/large");
  const auto entry = tree_.root() / "cache/thumbnails/large" / (std::string(md5) + ".png");
  g_free(md5);
  g_free(uri);
  run_tool(testing::convert_tool() + " -size 256x144 xc:green -set Thumb::MTime 1600000000 " +
           shell_quoted(entry));
  const auto file = platform::ReadableFile::open(video.string());
  ASSERT_TRUE(file);
  const int fd = file->descriptor();
  // The time argument is in milliseconds: 1'600'000'000'000 matches the entry's 1600000000
  // seconds, while 1'600'000'500'000 further on is 500 s later and makes the entry stale.
  const auto png = platform::desktop_thumbnail_png(video.string(), fd, 1'600'000'000'000, 320);
  ASSERT_TRUE(png);
  EXPECT_EQ(platform::png_text_value(*png, "Thumb::MTime"), "1600000000");
  // Small shell pictures are kept at their size.
  const auto thumbnail = shell_thumbnail(video.string(), fd, 1'600'000'000'000);
  ASSERT_TRUE(thumbnail);
  EXPECT_EQ(testing::identify_bytes(tree_, thumbnail->bytes), "JPEG 256 144");
  // A stale entry (the file changed since) is not used.
  EXPECT_FALSE(platform::desktop_thumbnail_png(video.string(), fd, 1'600'000'500'000, 320));
}

TEST_F(DesktopThumbnailTest, AHangingThumbnailerIsKilled) {
  install_thumbnailer("sleep 30");
  const auto video = tree_.file("clip.mkv", "video");
  const auto file = platform::ReadableFile::open(video.string());
  ASSERT_TRUE(file);
  const auto started = std::chrono::steady_clock::now();
  // The script sleeps 30 s, but the call allows only 300 ms. It must return within 10 s, so the
  // thumbnailer is stopped at the timeout rather than waited for.
  EXPECT_FALSE(platform::desktop_thumbnail_png(video.string(), file->descriptor(), 0, 320,
                                               std::chrono::milliseconds(300)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(ShellPicture, BlendsOnlyPartlyTransparentPictures) {
  struct Case {
    std::string name;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> rgb;
  };
  // Fully opaque and fully clear pixels simply drop their alpha. Only a partly transparent pixel
  // is blended: 200,100,0 at alpha 128 is expected to become 110,60,10.
  const Case cases[] = {
      {"opaque", {10, 20, 30, 255, 40, 50, 60, 255}, {10, 20, 30, 40, 50, 60}},
      {"all clear", {10, 20, 30, 0, 40, 50, 60, 0}, {10, 20, 30, 40, 50, 60}},
      {"mixed", {200, 100, 0, 128, 40, 50, 60, 255}, {110, 60, 10, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture{2, 1, 4, false, c.rgba};
    EXPECT_EQ(flatten_shell_picture(picture).samples, c.rgb);
  }
}

}  // namespace
}  // namespace olvane::preview
