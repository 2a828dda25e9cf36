/*
 * Checks the lookup that turns a request target into a stored page asset and its MIME type, using
 * tables built here from Brotli-compressed bodies. HandMadeTable owns the compressed bytes and
 * path strings that each PageAsset points into, and builds one PageAssetTable over them once every
 * file is in. Each test gives that table to serve_page_asset and compares the decompressed body
 * and MIME type, or checks that no result comes back. The cases cover the fallback to index.html,
 * page names without an extension, query and fragment stripping, percent-decoding, damaged data
 * and the extension table of mime_for_path.
 */
#include "page/page_assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace olvane::page {
namespace {

struct File {
  std::string path;
  std::string body;
};

// A table over files compressed here, the same way the build tool stores them.
class HandMadeTable {
 public:
  explicit HandMadeTable(const std::vector<File>& files) {
    for (const File& file : files) {
      // Each body gets a buffer of the encoder's worst-case size plus 16 bytes.
      // BrotliEncoderCompress reads size as the buffer's capacity and leaves the written length in
      // it, and the resize below trims the string to that length.
      std::string& packed =
          packed_.emplace_back(BrotliEncoderMaxCompressedSize(file.body.size()) + 16, '\0');
      std::size_t size = packed.size();
      EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                        BROTLI_MODE_GENERIC, file.body.size(),
                                        reinterpret_cast<const std::uint8_t*>(file.body.data()),
                                        &size, reinterpret_cast<std::uint8_t*>(packed.data())));
      packed.resize(size);
      // packed_ and paths_ are deques because emplace_back on a deque keeps references to earlier
      // elements valid, so the path and data pointers held by earlier PageAssets survive later
      // files.
      const std::string& path = paths_.emplace_back(file.path);
      // Both the compressed length and the original body length are stored; the damaged-size test
      // below depends on a mismatch between them giving no result.
      assets_.push_back(PageAsset{path, mime_for_path(path),
                                  reinterpret_cast<const unsigned char*>(packed.data()),
                                  packed.size(), file.body.size()});
    }
    // The table is built only after the last push_back, since growing assets_ can move its
    // elements.
    table_.emplace(assets_);
  }
  // Copying is deleted because the assets point into this object's own deques, and a copy would
  // still point into the original.
  HandMadeTable(const HandMadeTable&) = delete;
  HandMadeTable& operator=(const HandMadeTable&) = delete;

  const PageAssetTable& table() const { return *table_; }
  std::vector<PageAsset>& assets() { return assets_; }

 private:
  std::deque<std::string> packed_;
  std::deque<std::string> paths_;
  std::vector<PageAsset> assets_;
  std::optional<PageAssetTable> table_;
};

// Holds a name with spaces and a non-ASCII letter for the percent-decoding cases, and an empty
// file for a zero-length body.
const std::vector<File> kSite = {
    {"index.html", "<!doctype html><title>Olvane</title>"},
    {"assets/x.js", "export const x = 1;"},
    {"assets/index-3rZwFZKn.css", "body{color:red}"},
    {"about.html", "<p>about</p>"},
    {"docs/index.html", "<p>docs</p>"},
    {"assets/mi archivo ñ.js", "export const n = 2;"},
    {"empty.txt", ""},
};

TEST(PageAssets, ServesRequestTargets) {
  const HandMadeTable site(kSite);
  struct Case {
    std::string_view target;
    std::string_view body;
    std::string_view mime;
  };
  // A target that names no asset falls back to index.html, including "/docs/" and a bad escape.
  // "/about" finds about.html and "/docs" finds docs/index.html. The target is cut at the first ?
  // or #, "%2F" decodes to a slash, and "+" stays a plus, so x+y.js is not found.
  const Case cases[] = {
      {"/", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/index.html", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/assets/x.js", "export const x = 1;", "text/javascript; charset=utf-8"},
      {"/assets/index-3rZwFZKn.css", "body{color:red}", "text/css; charset=utf-8"},
      {"/missing", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/assets/nope.js", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/about", "<p>about</p>", "text/html; charset=utf-8"},
      {"/docs", "<p>docs</p>", "text/html; charset=utf-8"},
      {"/docs/", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/assets/x.js?v=3", "export const x = 1;", "text/javascript; charset=utf-8"},
      {"/assets/x.js#top", "export const x = 1;", "text/javascript; charset=utf-8"},
      {"/about?next=/assets/x.js#a?b", "<p>about</p>", "text/html; charset=utf-8"},
      {"/?t=secret", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/assets/mi%20archivo%20%C3%B1.js", "export const n = 2;", "text/javascript; charset=utf-8"},
      {"/assets%2Fx.js", "export const x = 1;", "text/javascript; charset=utf-8"},
      {"/assets/x+y.js", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/assets/bad%zz.js", "<!doctype html><title>Olvane</title>", "text/html; charset=utf-8"},
      {"/empty.txt", "", "text/plain; charset=utf-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target));
    const auto served = serve_page_asset(site.table(), c.target);
    // ASSERT ends the loop at the first missing result, because served-> would otherwise
    // dereference an empty optional.
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->body, c.body);
    EXPECT_EQ(served->mime, c.mime);
  }
}

TEST(PageAssets, AnswersNothingWithoutAPageOrWithDamagedBytes) {
  // Without index.html there is nothing to fall back on, so an unknown target gives no value while
  // a stored file is still served.
  const HandMadeTable no_page(std::vector<File>{{"assets/x.js", "export const x = 1;"}});
  EXPECT_FALSE(serve_page_asset(no_page.table(), "/missing").has_value());
  EXPECT_TRUE(serve_page_asset(no_page.table(), "/assets/x.js").has_value());

  HandMadeTable wrong_size(std::vector<File>{{"index.html", "<p>page</p>"}});
  // Raising the recorded size by one makes it disagree with the real data, and a fresh table over
  // the edited vector makes the lookup see the change.
  wrong_size.assets()[0].size += 1;
  const PageAssetTable table(wrong_size.assets());
  EXPECT_FALSE(serve_page_asset(table, "/").has_value());

  // Four bytes with a claimed size of 8 that do not decode to such a body; a failed decode must
  // also give no value.
  const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
  const PageAsset broken[] = {
      {"index.html", "text/html; charset=utf-8", garbage, sizeof garbage, 8}};
  EXPECT_FALSE(serve_page_asset(PageAssetTable(broken), "/").has_value());
}

TEST(PageAssets, MimeByExtension) {
  struct Case {
    std::string_view path;
    std::string_view mime;
  };
  // Matching ignores the case of the extension and looks only after the final dot of the file
  // name. "archive.tar.gz" ends in an extension the table lacks, and "dir.v2/file" has no dot in
  // its file name, so both get the octet-stream default.
  const Case cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-BFWP-CHu.js", "text/javascript; charset=utf-8"},
      {"assets/index-3rZwFZKn.css", "text/css; charset=utf-8"},
      {"assets/antigravity-icon-1a2b3c4d.png", "image/png"},
      {"LOGO.SVG", "image/svg+xml"},
      {"manifest.json", "application/json"},
      {"assets/font-00aa11bb.woff2", "font/woff2"},
      {"favicon.ico", "image/x-icon"},
      {"photo.JPeG", "image/jpeg"},
      {"README", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
      {"dir.v2/file", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    EXPECT_EQ(mime_for_path(c.path), c.mime);
  }
}

}  // namespace
}  // namespace olvane::page
