/*
 * Tests that preview_local_file turns a Windows-style path, resolved through a temporary folder
 * mapped to drive D:, into a FilePreview, and that write_file_preview serializes one. The
 * table-driven cases build files with PreviewTree. They then check the kind, language, text length
 * and truncation, MIME type, stream address, pixel size and archive entries the preview reports.
 * preview_of turns an error result into an exception, so table rows only ever see successes. The
 * failure cases call preview_local_file directly to inspect the error text.
 */
#include "preview/file_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "preview/preview_fixtures.h"

namespace olvane::preview {
namespace {

using testing::PreviewTree;
using testing::run_tool;
using testing::shell_quoted;

// Every preview is built against this origin, so expected stream addresses are this prefix plus
// "/file?path=" and the encoded path.
constexpr std::string_view kOrigin = "olvane-file://localhost";

// Throwing the error text makes a failed lookup abort the case with a readable message, instead of
// dereferencing an empty result.
FilePreview preview_of(const PreviewTree& tree, const std::string& relative) {
  auto preview = preview_local_file(tree.drives(), PreviewTree::win(relative), kOrigin);
  if (!preview) throw std::runtime_error(preview.error().text);
  return *preview;
}

TEST(FilePreview, TextReads) {
  PreviewTree tree;
  // 300 KiB is more than kTextReadLimit: the log.txt row expects the text cut to exactly
  // kTextReadLimit with truncated set.
  const std::string big(300 * 1024, 'a');
  tree.file("notes/a.RS", "fn main() {}\n");
  tree.file("x/.gitignore", "build/\n");
  tree.file("x/y.gitignore", "build/\n");
  tree.file("readme.md", "");
  tree.file("log.txt", big);
  tree.file("data.unknown", big);
  // An unknown extension is read as text at 300 KiB (data.unknown) but reported binary at 600 KiB,
  // so the size of such a file decides its kind.
  tree.file("huge.unknown", std::string(600 * 1024, 'a'));
  // A known text extension stays text even at 5 MiB; only the first kTextReadLimit bytes are kept.
  tree.file("app.log", std::string(5 << 20, 'b'));
  // The NUL bytes of this UTF-16 text make the file binary despite its .txt extension.
  tree.file("utf16.txt", std::string("h\0i\0", 4));
  tree.file("latin1.txt", "caf\xE9!");
  // Exactly kTextReadLimit bytes are read whole, and the row expects truncated false: truncation
  // is reported only when bytes remain unread.
  tree.file("exact.txt", std::string(kTextReadLimit, 'c'));
  struct Case {
    std::string file;
    std::string kind;
    std::optional<std::string> language;
    std::optional<std::size_t> text_length;
    bool truncated;
  };
  // ".RS" still maps to rust, so extensions are matched case-insensitively. ".gitignore" has no
  // extension and so no language, while "y.gitignore" gets plaintext. An empty .md file is
  // markdown with zero-length text.
  const Case cases[] = {
      {"notes/a.RS", "text", "rust", 13, false},
      {"x/.gitignore", "text", std::nullopt, 7, false},
      {"x/y.gitignore", "text", "plaintext", 7, false},
      {"readme.md", "markdown", "markdown", 0, false},
      {"log.txt", "text", "plaintext", kTextReadLimit, true},
      {"data.unknown", "text", std::nullopt, kTextReadLimit, true},
      {"huge.unknown", "binary", std::nullopt, std::nullopt, false},
      {"app.log", "text", "plaintext", kTextReadLimit, true},
      {"utf16.txt", "binary", std::nullopt, std::nullopt, false},
      {"exact.txt", "text", "plaintext", kTextReadLimit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const FilePreview preview = preview_of(tree, c.file);
    EXPECT_EQ(preview_kind_text(preview.kind), c.kind);
    EXPECT_EQ(preview.language, c.language);
    // Compares only the length of the text, or nullopt when the preview carries none, so large
    // files are not printed on failure.
    EXPECT_EQ(preview.text_content ? std::optional(preview.text_content->size()) : std::nullopt,
              c.text_length);
    EXPECT_EQ(preview.truncated, c.truncated);
    // Text, markdown and binary previews never carry a stream address.
    EXPECT_FALSE(preview.stream_url);
  }
  EXPECT_EQ(preview_of(tree, "latin1.txt").text_content, "caf\xEF\xBF\xBD!");
}

TEST(FilePreview, MediaKindsCarryTheirStreamAddress) {
  PreviewTree tree;
  // The contents are never checked: the kind and MIME come from the extension, and the space in
  // the name exercises percent-encoding.
  tree.file("a b.mp4", "not really a video");
  tree.file("doc.pdf", "%PDF-1.4");
  tree.file("song.aac", "x");
  tree.file("photo.avif", "x");
  tree.file("icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
  // A folder named album.png is still classified as an image by its extension.
  tree.folder("album.png");
  struct Case {
    std::string file;
    std::string kind;
    std::string mime;
  };
  const Case cases[] = {
      {"a b.mp4", "video", "video/mp4"},      {"doc.pdf", "pdf", "application/pdf"},
      {"song.aac", "audio", "audio/aac"},     {"photo.avif", "image", "image/avif"},
      {"icon.svg", "image", "image/svg+xml"}, {"album.png", "image", "image/png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const FilePreview preview = preview_of(tree, c.file);
    EXPECT_EQ(preview_kind_text(preview.kind), c.kind);
    EXPECT_EQ(preview.mime, c.mime);
    EXPECT_EQ(preview.stream_url,
              std::string(kOrigin) + "/file?path=" + percent_encode_all(PreviewTree::win(c.file)));
    // None of these contents is a real picture (album.png is a folder), so no pixel size is
    // reported.
    EXPECT_FALSE(preview.image_width);
    EXPECT_FALSE(preview.text_content);
  }
  // The space, backslash and dot are all encoded: "\a b.mp4" becomes %5Ca%20b%2Emp4.
  EXPECT_TRUE(preview_of(tree, "a b.mp4").stream_url->ends_with("%5Ca%20b%2Emp4"));
}

TEST(FilePreview, ImagesReportTheirPixelSize) {
  PreviewTree tree;
  const std::string convert = testing::convert_tool();
  struct Case {
    std::string file;
    std::string make;    // ImageMagick arguments
    std::string format;  // output format forced on the file, if any
    std::optional<std::uint32_t> width, height;
  };
  // The format prefix forces ImageMagick's output encoding regardless of the file's extension; an
  // empty prefix lets the extension choose.
  const Case cases[] = {
      {"a.png", "-size 40x30 xc:red", "", 40, 30},
      {"b.jpg", "-size 41x31 xc:blue", "", 41, 31},
      {"c.gif", "-size 42x32 xc:green", "", 42, 32},
      {"d.webp", "-size 43x33 xc:gray", "", 43, 33},
      {"e.bmp", "-size 44x34 xc:white", "", 44, 34},
      {"f.ico", "-size 16x16 xc:black", "", 16, 16},
      // The decoder follows the extension: PNG data named .jpg has no size.
      {"g.jpg", "-size 10x10 xc:red", "png:", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The format prefix is glued to the path inside one quoted argument, e.g.
    // 'png:/tmp/.../g.jpg'.
    run_tool(convert + " " + c.make + " " +
             shell_quoted(c.format + (tree.root() / c.file).string()));
    const FilePreview preview = preview_of(tree, c.file);
    EXPECT_EQ(preview_kind_text(preview.kind), "image");
    EXPECT_EQ(preview.image_width, c.width);
    EXPECT_EQ(preview.image_height, c.height);
  }
}

TEST(FilePreview, ZipListings) {
  PreviewTree tree;
  const auto many = tree.root() / "many.zip";
  const auto small = tree.root() / "small.zip";
  // many.zip gets 1200 stored entries f0000.txt to f1199.txt, entry i holding i bytes. small.zip
  // is deflated and holds a folder entry, a 1000-byte member and a non-ASCII name.
  run_tool(
      "python3 -c \"import zipfile,sys\n"
      "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
      "  [z.writestr('f%04d.txt' % i, 'x'*i) for i in range(1200)]\n"
      "with zipfile.ZipFile(sys.argv[2],'w',zipfile.ZIP_DEFLATED) as z:\n"
      "  z.writestr('dir/', '')\n"
      "  z.writestr('dir/a.txt', 'a'*1000)\n"
      "  z.writestr('ñandú.txt', 'b')\n"
      "\" " +
      shell_quoted(many) + " " + shell_quoted(small));
  // Data that is not a zip still yields an archive preview, with an empty entry list rather than
  // an error (checked at the end).
  tree.file("broken.zip", "this is not a zip");

  const FilePreview listing = preview_of(tree, "small.zip");
  EXPECT_EQ(preview_kind_text(listing.kind), "archive");
  EXPECT_FALSE(listing.stream_url);
  ASSERT_TRUE(listing.archive_entries);
  // Entries come back in archive order: the folder, its member, then the non-ASCII name.
  ASSERT_EQ(listing.archive_entries->size(), 3u);
  const ArchiveEntry& folder = (*listing.archive_entries)[0];
  const ArchiveEntry& member = (*listing.archive_entries)[1];
  EXPECT_EQ(folder.name, "dir/");
  EXPECT_TRUE(folder.is_dir);
  EXPECT_EQ(member.name, "dir/a.txt");
  EXPECT_FALSE(member.is_dir);
  EXPECT_EQ(member.size, 1000u);
  // 1000 repeated bytes deflate below 1000, which shows that compressed_size is the stored size,
  // not a copy of size.
  EXPECT_LT(member.compressed_size, 1000u);
  EXPECT_EQ((*listing.archive_entries)[2].name, "ñandú.txt");

  const FilePreview capped = preview_of(tree, "many.zip");
  ASSERT_TRUE(capped.archive_entries);
  // The listing is capped at 500 entries, keeping the first ones in order, so the last is
  // f0499.txt.
  EXPECT_EQ(capped.archive_entries->size(), 500u);
  EXPECT_EQ(capped.archive_entries->back().name, "f0499.txt");

  const FilePreview broken = preview_of(tree, "broken.zip");
  ASSERT_TRUE(broken.archive_entries);
  EXPECT_TRUE(broken.archive_entries->empty());
}

TEST(FilePreview, FoldersFifosRootsAndFailures) {
  PreviewTree tree;
  tree.folder("Users");
  // The FIFO is named .txt to show that a text extension does not make it readable.
  ASSERT_EQ(mkfifo((tree.root() / "pipe.txt").c_str(), 0600), 0);
  const auto old = tree.file("old.txt", "x");
  PreviewTree::set_mtime(old, -86400);

  const FilePreview folder = preview_of(tree, "Users");
  // A folder is reported as binary with size 0 and its own name.
  EXPECT_EQ(preview_kind_text(folder.kind), "binary");
  EXPECT_EQ(folder.size, 0u);
  EXPECT_EQ(folder.name, "Users");
  // A FIFO would block the reader: it is shown as binary without being opened.
  EXPECT_EQ(preview_kind_text(preview_of(tree, "pipe.txt").kind), "binary");
  EXPECT_EQ(preview_of(tree, "old.txt").modified_ms, 0);

  // A drive root has no last path component, so its whole path serves as its name.
  auto root = preview_local_file(tree.drives(), "D:\\", kOrigin);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "D:\\");

  // Leading spaces are not trimmed on local paths: the padded path fails with the same "file not
  // found" error (os error 2) as a missing file.
  for (const std::string& path :
       {"  " + PreviewTree::win("old.txt"), PreviewTree::win("none.txt")}) {
    SCOPED_TRACE(path);
    auto missing = preview_local_file(tree.drives(), path, kOrigin);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text,
              "No se pudo leer archivo: No existe el archivo o la carpeta (os error 2)");
  }
}

// Fixes the JSON layout: every key in a set order, absent optionals as null, and the backslash of
// the path escaped.
TEST(FilePreview, WritesEveryKeyInOrder) {
  FilePreview preview;
  preview.path = "C:\\a.zip";
  preview.name = "a.zip";
  preview.kind = PreviewKind::kArchive;
  preview.size = 5;
  preview.modified_ms = 1;
  preview.created_ms = 2;
  preview.mime = "application/zip";
  // The aggregate order is name, size, compressed_size, is_dir, as the written entry shows.
  preview.archive_entries = std::vector<ArchiveEntry>{{"d/", 0, 0, true}};
  json::Writer writer;
  write_file_preview(writer, preview);
  EXPECT_EQ(writer.take(),
            R"({"path":"C:\\a.zip","name":"a.zip","kind":"archive","size":5,"modified_ms":1,)"
            R"("created_ms":2,"mime":"application/zip","language":null,"text_content":null,)"
            R"("truncated":false,"image_width":null,"image_height":null,"archive_entries":)"
            R"([{"name":"d/","size":0,"compressed_size":0,"is_dir":true}],"stream_url":null})");
}

}  // namespace
}  // namespace olvane::preview
