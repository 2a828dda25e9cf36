/*
 * Tests file_hashes, which hashes a file named by a Windows-style path in a PreviewTree with
 * BLAKE3 and SHA-256. The digests are compared with the output of the b3sum and sha256sum tools.
 * Missing paths and anything that is not a regular file must be refused with a set message. The
 * order of the JSON fields written for a result is fixed.
 */
#include "preview/file_hashes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/temp_dir.h"
#include "preview/preview_fixtures.h"

namespace olvane::preview {
namespace {

using testing::PreviewTree;
using testing::run_tool;
using testing::shell_quoted;

TEST(FileHashes, MatchTheReferenceTools) {
  PreviewTree tree;
  struct Case {
    std::string name;
    std::size_t size;
  };
  // The sizes cover an empty file, exactly one kHashBufferSize buffer, one byte past it, and
  // several buffers plus a remainder, so that every way the last read can end is tried.
  const Case cases[] = {{"empty", 0},
                        {"one", 1},
                        {"chunk", kHashBufferSize},
                        {"chunk_plus_one", kHashBufferSize + 1},
                        {"several_chunks", 3 * kHashBufferSize + 12345}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = tree.file(c.name + ".bin", testing::patterned(c.size));
    const auto hashes = file_hashes(tree.drives(), PreviewTree::win(c.name + ".bin"));
    ASSERT_TRUE(hashes) << hashes.error().text;
    // Both tools print the 64-hex-digit digest first, so only the first 64 characters are
    // compared.
    EXPECT_EQ(hashes->blake3, run_tool("b3sum --no-names " + shell_quoted(file)).substr(0, 64));
    EXPECT_EQ(hashes->sha256, run_tool("sha256sum " + shell_quoted(file)).substr(0, 64));
  }
}

TEST(FileHashes, RefuseWhatIsNotARegularFile) {
  PreviewTree tree;
  tree.folder("folder");
  ASSERT_EQ(mkfifo((tree.root() / "pipe").c_str(), 0600), 0);
  tree.file("a.txt", "x");
  struct Case {
    std::string path;
    std::string text;
  };
  // Each message ends with the OS error number. A trailing space is not trimmed, so "a.txt " is
  // missing (2). A folder gives 21, the pipe gives 22, and a relative path is not found (2).
  const Case cases[] = {
      {PreviewTree::win("missing.txt"),
       "No se pudo abrir archivo: No existe el archivo o la carpeta (os error 2)"},
      {PreviewTree::win("a.txt "),
       "No se pudo abrir archivo: No existe el archivo o la carpeta (os error 2)"},
      {PreviewTree::win("folder"), "No se pudo abrir archivo: Es una carpeta (os error 21)"},
      // A FIFO would block the reader forever: it is refused before opening.
      {PreviewTree::win("pipe"), "No se pudo abrir archivo: Argumento no válido (os error 22)"},
      {"relative.txt", "No se pudo abrir archivo: No existe el archivo o la carpeta (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto hashes = file_hashes(tree.drives(), c.path);
    ASSERT_FALSE(hashes);
    EXPECT_EQ(hashes.error().text, c.text);
  }
}

TEST(FileHashes, WritesItsFieldsInOrder) {
  json::Writer writer;
  // elapsed_ms must come after the two digests, with blake3 first.
  write_file_hashes(writer, FileHashes{"ab", "cd", 7});
  EXPECT_EQ(writer.take(), R"({"blake3":"ab","sha256":"cd","elapsed_ms":7})");
}

}  // namespace
}  // namespace olvane::preview
