/*
 * Tests preview_phone_file against a PhoneFake: each preview downloads the file once, returns text
 * inline for text kinds, and for image, pdf, video and audio stores the bytes in memory under a
 * key that serve_mirtal_scheme answers from. kOrigins supplies the two URL origins; the case table
 * shows images and pdfs using the scheme one and video and audio the media one. Further tests
 * cover the preview size limit, the text cut, a phone sending more than its manifest claims, error
 * messages, and eviction from the preview cache.
 */
#include "mirtal/phone_preview.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fs/temp_tree.h"
#include "mirtal/mirtal_scheme.h"
#include "mirtal/phone_files.h"
#include "mirtal/run_task.h"

namespace olvane::mirtal {
namespace {

using preview::PreviewKind;
using testing::phone_file;
using testing::PhoneFake;
using testing::run_task;

// The scheme origin and the media origin that prefix every stream URL.
const PhoneStreamOrigins kOrigins{"olvane-mirtal://localhost", "http://127.0.0.1:9/media/t/m"};

class PhonePreview : public ::testing::Test {
 protected:
  Result<preview::FilePreview> preview(const std::string& path) {
    return run_task(io_, preview_phone_file(manager_, path, kOrigins));
  }
  // Answers a stream URL the way the scheme handler would, from the manager's in-memory store.
  preview::HttpAnswer fetch(const std::string& stream_url) {
    return run_task(io_, serve_mirtal_scheme(manager_, stream_url));
  }
  // Counts requests the fake logged for /api/download; tests clear the log first so only the
  // preview under test counts.
  std::size_t downloads(const PhoneFake& phone) const {
    return phone.requests_to("/api/download").size();
  }

  boost::asio::io_context io_;
  MirtalManager manager_{io_.get_executor()};
  // Holds the temporary files the fake phone serves as download bodies.
  testing::TempTree tree_;
};

TEST_F(PhonePreview, KindsByExtensionThenType) {
  // Each test runs its fake on its own loopback address.
  PhoneFake phone("127.0.0.40");
  struct Case {
    const char* id;
    const char* name;
    const char* mime;
    std::string body;
    PreviewKind kind;
    std::optional<std::string> language;
    std::optional<std::string> text;
    std::optional<std::string> served_as;  // the RAM answer's Content-Type
    std::string origin = "";
  };
  // t4's 0xFF byte comes back as the replacement character EF BF BD; t5 shows a jpg declared
  // text/html previewed as text; i3's header-injecting type with no extension is served as
  // application/octet-stream; z1 is binary with no stream URL.
  const Case cases[] = {
      {"t1", "notes.ts", "video/mp2t", "let a = 1;", PreviewKind::kText, "ts", "let a = 1;", {}},
      {"t2", "README.md", "", "# Hola", PreviewKind::kMarkdown, "md", "# Hola", {}},
      {"t3", "notes", "text/plain", "sin nombre", PreviewKind::kText, {}, "sin nombre", {}},
      {"t4",
       "raro.txt",
       "",
       "a\xff"
       "b",
       PreviewKind::kText,
       "txt",
       "a\xEF\xBF\xBD"
       "b",
       {}},
      {"t5", "page.jpg", "text/html", "<b>x</b>", PreviewKind::kText, "jpg", "<b>x</b>", {}},
      {"i1",
       "logo.svg",
       "image/svg+xml",
       "<svg/>",
       PreviewKind::kImage,
       {},
       {},
       "image/svg+xml",
       kOrigins.scheme},
      {"i2",
       "logo2.svg",
       "application/octet-stream",
       "<svg/>",
       PreviewKind::kImage,
       {},
       {},
       "image/svg+xml",
       kOrigins.scheme},
      {"i3",
       "foto",
       "image/png\r\nSet-Cookie: a=b",
       "png",
       PreviewKind::kImage,
       {},
       {},
       "application/octet-stream",
       kOrigins.scheme},
      {"p1",
       "doc.pdf",
       "application/pdf",
       "%PDF",
       PreviewKind::kPdf,
       {},
       {},
       "application/pdf",
       kOrigins.scheme},
      {"v1",
       "clip.mp4",
       "video/mp4",
       "mp4",
       PreviewKind::kVideo,
       {},
       {},
       "video/mp4",
       kOrigins.media},
      {"a1", "song", "audio/ogg", "ogg", PreviewKind::kAudio, {}, {}, "audio/ogg", kOrigins.media},
      {"z1", "bundle.zip", "application/zip", "PK", PreviewKind::kBinary, {}, {}, {}},
  };
  std::vector<ManifestFile> files;
  for (const Case& c : cases) {
    // Each manifest entry declares its body's length, so the declared and sent sizes agree.
    files.push_back(phone_file(c.id, c.name, c.body.size(), c.mime));
    testing::serve_path(phone, c.id, tree_.file(c.id, c.body));
  }
  testing::connect_to(manager_, phone, files);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leading spaces and a trailing slash are accepted, and the path comes back exactly as given.
    const std::string path = std::string("  mirtal://file/") + c.id + "/";
    phone.clear_log();
    const auto got = preview(path);
    ASSERT_TRUE(got) << got.error().text;
    // One download per preview, whatever the kind.
    EXPECT_EQ(downloads(phone), 1u);
    EXPECT_EQ(got->path, path);
    EXPECT_EQ(got->name, c.name);
    EXPECT_EQ(got->kind, c.kind);
    EXPECT_EQ(got->size, c.body.size());
    EXPECT_EQ(got->modified_ms, 1'700'000'000'000);
    // Without a manifest type, the name's: text/markdown, text/plain.
    if (*c.mime) {
      EXPECT_EQ(got->mime, c.mime);
    } else {
      EXPECT_TRUE(got->mime.starts_with("text/")) << got->mime;
    }
    EXPECT_EQ(got->language, c.language);
    EXPECT_EQ(got->text_content, c.text);
    EXPECT_FALSE(got->truncated);
    ASSERT_EQ(got->stream_url.has_value(), c.served_as.has_value());
    if (!c.served_as) continue;
    const std::string prefix = c.origin + "/ram?key=";
    ASSERT_TRUE(got->stream_url->starts_with(prefix)) << *got->stream_url;
    // The key after the prefix is 36 characters long.
    EXPECT_EQ(got->stream_url->size(), prefix.size() + 36);
    const auto answer = fetch(*got->stream_url);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.body);
    ASSERT_FALSE(answer.headers.empty());
    // The first header of the in-memory answer is its Content-Type.
    EXPECT_EQ(answer.headers[0].second, *c.served_as);
  }
}

TEST_F(PhonePreview, SizeLimitsAndTextCut) {
  PhoneFake phone("127.0.0.41");
  // 300 KiB of text, well over kPhoneTextLimit, must be cut; exact_text is exactly the limit and
  // must not be.
  const std::string long_text(300 * 1024, 'x');
  const std::string exact_text(kPhoneTextLimit, 'y');
  // Sparse files sized exactly to the preview limit and one byte over it.
  const auto at_limit = tree_.file("at_limit.bin");
  std::filesystem::resize_file(at_limit, kPhonePreviewLimit);
  const auto over_limit = tree_.file("over_limit.bin");
  std::filesystem::resize_file(over_limit, kPhonePreviewLimit + 1);
  testing::connect_to(manager_, phone,
                      {phone_file("long", "long.log", long_text.size()),
                       phone_file("exact", "exact.txt", exact_text.size()),
                       phone_file("at", "at.bin", kPhonePreviewLimit, "application/x-at"),
                       phone_file("over", "video.mp4", kPhonePreviewLimit + 1, "video/mp4"),
                       phone_file("liar", "small.bin", 10)});
  testing::serve_path(phone, "long", tree_.file("long.log", long_text));
  testing::serve_path(phone, "exact", tree_.file("exact.txt", exact_text));
  testing::serve_path(phone, "at", at_limit);
  testing::serve_path(phone, "over", over_limit);
  // The liar's manifest entry claims 10 bytes but it is served the over-limit file.
  testing::serve_path(phone, "liar", over_limit);

  auto got = preview("mirtal://file/long");
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->text_content, long_text.substr(0, kPhoneTextLimit));
  EXPECT_TRUE(got->truncated);
  got = preview("mirtal://file/exact");
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->text_content->size(), kPhoneTextLimit);
  EXPECT_FALSE(got->truncated);

  phone.clear_log();
  got = preview("mirtal://file/at");
  ASSERT_TRUE(got) << got.error().text;
  // A file at exactly the limit is still downloaded, and its unknown type gives a binary preview.
  EXPECT_EQ(got->kind, PreviewKind::kBinary);
  EXPECT_EQ(got->mime, "application/x-at");
  EXPECT_EQ(downloads(phone), 1u);

  phone.clear_log();
  got = preview("mirtal://file/over");
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->kind, PreviewKind::kBinary);
  EXPECT_EQ(got->mime, "video/mp4 (Móvil · >25 MB, cópialo a tu PC para abrirlo)");
  EXPECT_EQ(got->size, kPhonePreviewLimit + 1);
  EXPECT_FALSE(got->stream_url);
  EXPECT_FALSE(got->text_content);
  // A file over the limit is judged from its manifest size alone: no download, no stream URL, no
  // text, and a note added to its type.
  EXPECT_EQ(downloads(phone), 0u);

  // A phone sending more than its manifest claims is cut off past the claim.
  got = preview("mirtal://file/liar");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text,
            "El móvil envió más de los 10 bytes anunciados para 'small.bin': la descarga se "
            "descartó");
}

TEST_F(PhonePreview, Failures) {
  PhoneFake phone("127.0.0.42");
  struct Case {
    const char* path;
    std::string text;
  };
  // Without a connection, malformed paths get the invalid-path error and a well-formed id missing
  // from the empty manifest gets not-found.
  const Case before_connect[] = {
      {"mirtal://root", "Ruta de archivo Mirtal inválida"},
      {"mirtal://file/", "Ruta de archivo Mirtal inválida"},
      {"mirtal://file/z1", "Archivo no encontrado en el móvil"},
  };
  for (const Case& c : before_connect) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(preview(c.path).error().text, c.text);
  }
  testing::connect_to(manager_, phone, {phone_file("z1", "bundle.zip", 2)});
  // Every download now answers 500, which the error reports with its reason phrase and the file
  // name.
  phone.route({{"path", "/api/download"}, {"status", 500}});
  EXPECT_EQ(preview("mirtal://file/z1").error().text,
            "El móvil devolvió HTTP 500 Internal Server Error al descargar 'bundle.zip'");
  EXPECT_EQ(preview("mirtal://file/z2").error().text, "Archivo no encontrado en el móvil");
}

// kPreviewCacheSize + 1 previews of the same file each get a new URL, so the first is evicted and
// answers 404 while the other kPreviewCacheSize still serve the body.
TEST_F(PhonePreview, EveryMediaPreviewTakesANewKeyUntilEvicted) {
  PhoneFake phone("127.0.0.43");
  testing::connect_to(manager_, phone, {phone_file("f", "foto.png", 4, "image/png")});
  testing::serve_text(phone, "f", "png!");
  std::vector<std::string> urls;
  for (std::size_t i = 0; i <= kPreviewCacheSize; ++i) {
    const auto got = preview("mirtal://file/f");
    ASSERT_TRUE(got) << got.error().text;
    urls.push_back(*got->stream_url);
  }
  EXPECT_NE(urls[0], urls[1]);
  EXPECT_EQ(fetch(urls[0]).status, 404);
  for (std::size_t i = 1; i < urls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fetch(urls[i]).body, "png!");
  }
}

}  // namespace
}  // namespace olvane::mirtal
