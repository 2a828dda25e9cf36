/*
 * Tests how a FileEntry is made and written. Extensions are derived from names and mapped to
 * categories by an exact table, and each category has a wire text. build_file_entry turns a real
 * path, reached through a T: drive mapping, into an entry. The streaming writers emit an entry, a
 * directory listing and a remote listing with their keys in a fixed order.
 */
#include "fs/file_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fs/dir_listing.h"
#include "fs/temp_tree.h"

namespace olvane::fs {
namespace {

using olvane::testing::TempTree;

// Only the last dot counts ("archive.tar.gz" gives gz), and it must not be the first character
// (".env" gives nothing, "..env" gives env). A trailing dot yields nothing, and folders never get
// an extension. Only ASCII letters are lowercased, so "JPÉG" becomes "jpÉg" and misses the table.
// With backslashes only the last component is used, and a long suffix is still kept as the
// extension.
TEST(FileEntry, ExtensionAndCategoryOfNames) {
  struct Case {
    std::string name;
    bool is_folder;
    std::string extension;
    Category category;
  };
  const Case cases[] = {
      {"photo.JPG", false, "jpg", Category::kImage},
      {"Informe.PDF", false, "pdf", Category::kPdf},
      {"archive.tar.gz", false, "gz", Category::kArchive},
      {"README.MD", false, "md", Category::kDocument},
      {"Dockerfile", false, "", Category::kOther},
      {"app.dockerfile", false, "dockerfile", Category::kCode},
      {".gitignore", false, "", Category::kOther},
      {".env", false, "", Category::kOther},
      {"..env", false, "env", Category::kCode},
      {"notes.", false, "", Category::kOther},
      {"fotos.png", true, "", Category::kFolder},
      {"ÁRBOL.TXT", false, "txt", Category::kDocument},
      {"foto.JPÉG", false, "jpÉg", Category::kOther},
      {"C:\\a\\b\\setup.EXE", false, "exe", Category::kExecutable},
      {"C:\\", false, "", Category::kOther},
      {"..", false, "", Category::kOther},
      {"doc.markdown", false, "markdown", Category::kDocument},
      {"x.svelte", false, "svelte", Category::kCode},
      {"x.abcdefghijk", false, "abcdefghijk", Category::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string extension = lowercase_extension(c.name, c.is_folder);
    EXPECT_EQ(extension, c.extension);
    EXPECT_EQ(category_from_extension(extension, c.is_folder), c.category);
  }
}

// Matching is exact and case-sensitive: "JPG" and the prefix "jp" both fall to kOther. The folder
// flag overrides any extension.
TEST(FileEntry, CategoryTableMatchesExactly) {
  struct Case {
    std::string extension;
    Category category;
  };
  const Case cases[] = {
      {"c", Category::kCode},     {"7z", Category::kArchive},      {"heic", Category::kImage},
      {"opus", Category::kAudio}, {"webm", Category::kVideo},      {"ps1", Category::kCode},
      {"swift", Category::kCode}, {"msix", Category::kExecutable}, {"JPG", Category::kOther},
      {"", Category::kOther},     {"jp", Category::kOther},        {"cab", Category::kArchive}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(category_from_extension(c.extension, false), c.category);
    EXPECT_EQ(category_from_extension(c.extension, true), Category::kFolder);
  }
  const char* texts[] = {"folder",   "image", "video",   "audio",      "code",
                         "document", "pdf",   "archive", "executable", "other"};
  // Casting 0 to 9 ties each enumerator's numeric value to the wire text at the same index.
  for (int code = 0; code < 10; ++code) {
    EXPECT_EQ(category_wire_text(static_cast<Category>(code)), texts[code]);
  }
}

TEST(FileEntry, BuildsFromOnePath) {
  TempTree tree;
  const auto drives = platform::PathMap::from_drives_text("T:=" + tree.root().string());
  tree.file(".hidden.txt", "abc");
  tree.folder("docs.png");
  const auto old = tree.file("old.log", "12");
  TempTree::set_mtime(old, -3600);
  const auto locked = tree.file("locked.cfg", "1");
  // Mode 0444 leaves no write bit, which is what is_readonly reflects.
  chmod(locked.c_str(), 0444);
  // The link takes its category from its own name (zip), not from the folder it points to.
  std::filesystem::create_symlink(tree.root() / "docs.png", tree.root() / "link.zip");
  std::filesystem::create_symlink(tree.root() / "gone", tree.root() / "dangling");
  struct Case {
    std::string path;
    std::string name;
    bool is_dir, is_symlink, is_readonly;
    std::string extension;
    Category category;
  };
  const Case cases[] = {
      {"T:\\.hidden.txt", ".hidden.txt", false, false, false, "txt", Category::kDocument},
      {"T:\\docs.png", "docs.png", true, false, false, "", Category::kFolder},
      {"T:\\docs.png\\", "docs.png", true, false, false, "", Category::kFolder},
      {"T:\\old.log", "old.log", false, false, false, "log", Category::kDocument},
      {"T:\\locked.cfg", "locked.cfg", false, false, true, "cfg", Category::kCode},
      // A link to a folder is a link here, never a folder.
      {"T:\\link.zip", "link.zip", false, true, false, "zip", Category::kArchive},
      {"T:\\dangling", "dangling", false, true, false, "", Category::kOther},
      {"T:\\", "T:\\", true, false, false, "", Category::kFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto entry = build_file_entry(drives, c.path);
    ASSERT_TRUE(entry) << entry.error().text;
    EXPECT_EQ(entry->name, c.name);
    EXPECT_EQ(entry->path, c.path);
    EXPECT_EQ(entry->is_dir, c.is_dir);
    EXPECT_EQ(entry->is_symlink, c.is_symlink);
    // Neither the leading dot of .hidden.txt nor anything else sets is_hidden or is_system on
    // these entries.
    EXPECT_FALSE(entry->is_hidden);
    EXPECT_FALSE(entry->is_system);
    EXPECT_EQ(entry->is_readonly, c.is_readonly);
    EXPECT_EQ(entry->extension, c.extension);
    EXPECT_EQ(entry->category, c.category);
    if (c.is_dir) {
      EXPECT_EQ(entry->size, 0u);
    }
    EXPECT_GE(entry->modified_ms, 0);
    EXPECT_GE(entry->created_ms, 0);
  }
  EXPECT_EQ(build_file_entry(drives, "T:\\old.log")->modified_ms, 0);  // before 1970
  // Three bytes, from the content "abc".
  EXPECT_EQ(build_file_entry(drives, "T:\\.hidden.txt")->size, 3u);
  // A missing file, an unmapped letter and a UNC path all fail with the same not-found error text.
  for (const char* missing : {"T:\\nothing.txt", "Q:\\unmapped", "\\\\server\\share\\x"}) {
    SCOPED_TRACE(missing);
    const auto entry = build_file_entry(drives, missing);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error().text, "No existe el archivo o la carpeta (os error 2)");
  }
}

// Unlike the sorted writer, write_file_entry emits keys in a fixed field order. Invalid bytes
// still become U+FFFD, and the negative time -5 is written unchanged.
TEST(FileEntry, JsonKeyOrderOfEntryAndListings) {
  FileEntry entry;
  entry.name = "a\xFF.TXT";
  entry.path = "C:\\x\\a\xFF.TXT";
  entry.is_hidden = true;
  entry.size = 18446744073709551615ull;
  entry.modified_ms = -5;
  entry.created_ms = 7;
  entry.extension = "txt";
  entry.category = Category::kDocument;
  json::Writer one;
  write_file_entry(one, entry);
  const std::string entry_json =
      R"({"name":"a)"
      "\xEF\xBF\xBD"
      R"(.TXT","path":"C:\\x\\a)"
      "\xEF\xBF\xBD"
      R"(.TXT","is_dir":false,"is_symlink":false,"is_hidden":true,"is_system":false,)"
      R"("is_readonly":false,"size":18446744073709551615,"modified_ms":-5,"created_ms":7,)"
      R"("extension":"txt","category":"document"})";
  EXPECT_EQ(one.take(), entry_json);

  DirListing listing;
  listing.path = "C:\\x";
  listing.parent = "C:\\";
  listing.entries = {entry};
  listing.total_files = 1;
  listing.total_size = 2;
  listing.elapsed_us = 3;
  json::Writer dir;
  write_dir_listing(dir, listing);
  // total_dirs is written as 0 though never set, and the entry appears byte for byte as
  // write_file_entry produced it.
  EXPECT_EQ(dir.take(), R"({"path":"C:\\x","parent":"C:\\","entries":[)" + entry_json +
                            R"(],"total_dirs":0,"total_files":1,"total_size":2,"elapsed_us":3})");

  RemoteListing remote;
  remote.listing.path = "gdrive://root";
  json::Writer empty;
  // With no parent set, the nested listing writes parent as null, and missing breadcrumbs write as
  // [].
  write_remote_listing(empty, remote);
  EXPECT_EQ(empty.take(),
            R"({"listing":{"path":"gdrive://root","parent":null,"entries":[],"total_dirs":0,)"
            R"("total_files":0,"total_size":0,"elapsed_us":0},"breadcrumbs":[]})");
  // Each breadcrumb is a label and path pair, written in that key order.
  remote.breadcrumbs = {{"Mi unidad", "gdrive://root"}, {"Fotos", "gdrive://f1"}};
  json::Writer crumbs;
  write_remote_listing(crumbs, remote);
  EXPECT_NE(crumbs.take().find(R"("breadcrumbs":[{"label":"Mi unidad","path":"gdrive://root"},)"
                               R"({"label":"Fotos","path":"gdrive://f1"}]})"),
            std::string::npos);
}

}  // namespace
}  // namespace olvane::fs
