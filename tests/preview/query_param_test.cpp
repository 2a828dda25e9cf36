/*
 * Tests the query helpers path_query_param and query_param, the percent encoder and stream address
 * builder, and the extension tables that map a path to its extension, preview kind and language.
 * Each test walks a table of inputs and expected results.
 */
#include "preview/query_param.h"

#include <gtest/gtest.h>

#include "preview/preview_tables.h"

namespace olvane::preview {
namespace {

TEST(PathQueryParam, DecodesTheFirstPathPiece) {
  struct Case {
    std::string_view uri;
    std::optional<std::string> path;
  };
  // '+' is kept literally, other parameters are skipped, and the first "path" wins. Names match
  // exactly and case-sensitively; a bare "path" gives nullopt but "path=" gives an empty string.
  // Malformed escapes stay literal, a value may contain '=', and bytes that decode to invalid
  // UTF-8 give nullopt.
  const Case cases[] = {
      {"/file?path=C%3A%5Ca.mp4", "C:\\a.mp4"},
      {"/file?path=C%3A%5Ca+b.txt", "C:\\a+b.txt"},
      {"/thumb?x=1&path=D%3A%5C%C3%B1.png&path=other", "D:\\ñ.png"},
      {"/thumb?path", std::nullopt},
      {"/thumb?pathx=1&Path=2", std::nullopt},
      {"/thumb?path=", ""},
      {"/thumb", std::nullopt},
      {"/thumb?path=100%&", "100%"},
      {"/thumb?path=%zz%4", "%zz%4"},
      {"/thumb?path=%FF%FE", std::nullopt},
      {"/thumb?path=a=b", "a=b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(path_query_param(c.uri), c.path);
  }
}

TEST(QueryParam, TakesThePieceOfItsOwnName) {
  struct Case {
    std::string_view uri;
    std::optional<std::string> key;
  };
  // The same rules hold for any name: %2D decodes to '-', only the first key counts, "keys" and
  // "Key" do not match, and a truncated UTF-8 escape gives nullopt.
  const Case cases[] = {
      {"/ram?key=0f-3a", "0f-3a"},
      {"/ram?path=x&key=a%2Db&key=c", "a-b"},
      {"/any/route?keys=1&Key=2", std::nullopt},
      {"/ram?path=a", std::nullopt},
      {"/ram?key=%C3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(query_param(c.uri, "key"), c.key);
  }
}

TEST(PreviewTables, StreamAddressEncodesAllButLettersAndDigits) {
  EXPECT_EQ(file_stream_url("olvane-file://localhost", "C:\\a b.mp4"),
            "olvane-file://localhost/file?path=C%3A%5Ca%20b%2Emp4");
  // Even the unreserved '-', '_' and '~' are encoded; only ASCII letters and digits pass through,
  // and ñ becomes its two UTF-8 bytes.
  EXPECT_EQ(percent_encode_all("ñ-_~"), "%C3%B1%2D%5F%7E");
}

TEST(PreviewTables, ExtensionKindAndLanguage) {
  struct Case {
    std::string_view path;
    std::string extension;
    std::optional<PreviewKind> kind;
    std::optional<std::string_view> language;
  };
  // Extensions are lowercased, and only the last one counts (a.tar.zip gives zip). A dotfile, ".."
  // and a drive root have none. Media kinds carry no language, while code and text extensions
  // carry a language but no kind.
  const Case cases[] = {
      {"C:\\notes\\a.RS", "rs", std::nullopt, "rust"},
      {"C:\\x\\.gitignore", "", std::nullopt, std::nullopt},
      {"C:\\x\\y.gitignore", "gitignore", std::nullopt, "plaintext"},
      {"C:\\a\\..", "", std::nullopt, std::nullopt},
      {"C:\\", "", std::nullopt, std::nullopt},
      {"C:\\clip.webm", "webm", PreviewKind::kVideo, std::nullopt},
      {"C:\\song.aac", "aac", PreviewKind::kAudio, std::nullopt},
      {"C:\\a.opus", "opus", PreviewKind::kAudio, std::nullopt},
      {"C:\\photo.AVIF", "avif", PreviewKind::kImage, std::nullopt},
      {"C:\\doc.pdf", "pdf", PreviewKind::kPdf, std::nullopt},
      {"C:\\a.tar.zip", "zip", PreviewKind::kArchive, std::nullopt},
      {"C:\\run.ps1", "ps1", std::nullopt, "powershell"},
      {"C:\\a.tsx", "tsx", std::nullopt, "typescript"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string extension = preview_extension(c.path);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(kind_for_extension(extension), c.kind);
    EXPECT_EQ(language_for_extension(extension), c.language);
  }
}

}  // namespace
}  // namespace olvane::preview
