/*
 * Tests the pure helpers behind phone previews: phone_preview_kind picks a preview kind from an
 * extension and a MIME type, phone_mime_type picks a file's type from its manifest entry or its
 * name, and served_mime_type reduces a declared type to the Content-Type a preview is served with.
 * Each test is a table of inputs traced through one helper.
 */
#include "mirtal/phone_preview_kind.h"

#include <gtest/gtest.h>

namespace olvane::mirtal {
namespace {

using preview::PreviewKind;

TEST(PhonePreviewKind, ExtensionFirstThenType) {
  struct Case {
    std::string_view extension;
    std::string_view mime;
    PreviewKind kind;
  };
  // A text extension such as ts or md outranks its type, an empty extension leaves the type to
  // decide, svg follows its type (image or text), an image/ type outranks an mp4 extension, and
  // the uppercase JPG is not recognised, so extensions are matched only in lowercase.
  const Case cases[] = {
      {"ts", "video/mp2t", PreviewKind::kText},
      {"md", "application/octet-stream", PreviewKind::kMarkdown},
      {"", "text/plain", PreviewKind::kText},
      {"svg", "image/svg+xml", PreviewKind::kImage},
      {"svg", "text/xml", PreviewKind::kText},
      {"heic", "image/heic", PreviewKind::kImage},
      {"", "application/pdf", PreviewKind::kPdf},
      {"pdf", "application/octet-stream", PreviewKind::kPdf},
      {"mkv", "video/x-matroska", PreviewKind::kVideo},
      {"m4a", "application/octet-stream", PreviewKind::kAudio},
      {"mp4", "image/png", PreviewKind::kImage},
      {"zip", "application/zip", PreviewKind::kBinary},
      {"JPG", "application/octet-stream", PreviewKind::kBinary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + std::string(c.mime));
    EXPECT_EQ(phone_preview_kind(c.extension, c.mime), c.kind);
  }
}

// With no manifest type the name's extension decides regardless of case (Clip.MP4 gives
// video/mp4), a name without one gives application/octet-stream, and a manifest type is returned
// as given even when nonstandard.
TEST(PhonePreviewKind, MimeFromTheManifestElseTheName) {
  ManifestFile file;
  file.id = "1";
  file.name = "Clip.MP4";
  file.mime_type = "";
  EXPECT_EQ(phone_mime_type(file), "video/mp4");
  file.name = "notes";
  EXPECT_EQ(phone_mime_type(file), "application/octet-stream");
  file.mime_type = "image/x-raw";
  EXPECT_EQ(phone_mime_type(file), "image/x-raw");
}

TEST(PhonePreviewKind, ServedTypeStaysAHeaderOfTheKindsFamily) {
  struct Case {
    PreviewKind kind;
    std::string_view mime;
    std::string_view extension;
    std::string_view served;
  };
  // A declared type is kept only when it is a bare type/subtype of the kind's family; a CR or LF,
  // parameters, an empty or extra subtype, or another family falls back to the type the extension
  // gives for that kind, and with no usable extension to application/octet-stream;
  // application/x-pdf is replaced by application/pdf.
  const Case cases[] = {
      {PreviewKind::kImage, "image/png", "png", "image/png"},
      {PreviewKind::kImage, "image/png\r\nSet-Cookie: a=b", "png", "image/png"},
      {PreviewKind::kImage, "image/png\n", "", "application/octet-stream"},
      {PreviewKind::kImage, "text/html", "svg", "image/svg+xml"},
      {PreviewKind::kImage, "text/html", "bin", "application/octet-stream"},
      {PreviewKind::kImage, "image/", "", "application/octet-stream"},
      {PreviewKind::kImage, "image/a/b", "", "application/octet-stream"},
      {PreviewKind::kPdf, "application/pdf", "", "application/pdf"},
      {PreviewKind::kPdf, "application/x-pdf", "pdf", "application/pdf"},
      {PreviewKind::kVideo, "image/png", "mp4", "video/mp4"},
      {PreviewKind::kVideo, "video/mp4; codecs=avc1", "", "application/octet-stream"},
      {PreviewKind::kAudio, "audio/mpeg", "mp3", "audio/mpeg"},
      {PreviewKind::kAudio, "audio/ogg", "", "audio/ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mime) + " ." + std::string(c.extension));
    EXPECT_EQ(served_mime_type(c.kind, c.mime, c.extension), c.served);
  }
}

}  // namespace
}  // namespace olvane::mirtal
