/*
 * Tests the folder-listing layer: normalizing drive-letter and UNC path texts, reading sort key
 * and direction texts, comparing names case-insensitively, and the display sort for every key and
 * direction, including large inputs. The ListingTree fixture maps drive T: onto a TempTree root
 * through PathMap, so Windows-style paths reach real files. On those files, list_directory is
 * checked for entry flags, totals, parent and error texts. list_open_directory is checked to read
 * a descriptor opened before its path was replaced.
 */
#include "fs/dir_listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>

#include "fs/temp_tree.h"

namespace olvane::fs {
namespace {

using olvane::testing::TempTree;

TEST(DirListing, NormalizesPaths) {
  struct Case {
    std::string in, out;
  };
  // Literals are C++ escaped, so each doubled backslash here is one backslash in the text.
  const Case cases[] = {{" C:/Users/ana/ ", "C:\\Users\\ana"},
                        {"C:", "C:\\"},
                        {"C:\\", "C:\\"},
                        {"C:\\\\", "C:"},
                        {"C:\\a\\\\\\", "C:\\a"},
                        {"\\\\srv\\share\\", "\\\\srv\\share"},
                        {"\\\\\\\\", ""},
                        {"\xE3\x80\x80"
                         "D:\\x\t",
                         "D:\\x"},
                        {"a\\", "a\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(normalize_path(c.in), c.out);
  }
}

// Only the exact lowercase key texts select a key, so "Size" and the empty text fall back to
// kName. Direction is descending only when the whole text is "desc" in any letter case, so
// "descending" and " desc" with a leading space stay ascending.
TEST(DirListing, SortKeyAndDirectionFromTexts) {
  struct Case {
    std::string by;
    SortKey key;
  };
  for (const Case& c : {Case{"size", SortKey::kSize}, Case{"type", SortKey::kType},
                        Case{"modified", SortKey::kModified}, Case{"name", SortKey::kName},
                        Case{"Size", SortKey::kName}, Case{"", SortKey::kName}}) {
    SCOPED_TRACE(c.by);
    EXPECT_EQ(sort_key_from(c.by), c.key);
  }
  for (const char* text : {"desc", "DESC", "Desc"}) EXPECT_TRUE(is_descending(text)) << text;
  for (const char* text : {"asc", "descending", "", " desc"}) {
    EXPECT_FALSE(is_descending(text)) << text;
  }
}

// compare_names_ci returns -1, 0 or 1. Each case also swaps the operands to check antisymmetry.
// The expectations show plain character order, not number-aware order: "file10.txt" sorts before
// "file2.txt". Case folding reaches past ASCII, so the accented and Greek pairs compare equal.
TEST(DirListing, ComparesNamesIgnoringCase) {
  struct Case {
    std::string a, b;
    int order;
  };
  const Case cases[] = {{"a.txt", "B.txt", -1}, {"file10.txt", "file2.txt", -1},
                        {"Zeta", "éclair", -1}, {"ABC", "abc", 0},
                        {"ab", "abc", -1},      {"ÉCLAIR", "éclair", 0},
                        {"ΣΑΣ", "σας", 0},      {"_x", "a", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(compare_names_ci(c.a, c.b), c.order);
    EXPECT_EQ(compare_names_ci(c.b, c.a), -c.order);
  }
}

// Builds a FileEntry from bare fields for the sort tests.
FileEntry entry(std::string name, bool is_dir, std::uint64_t size = 0, std::int64_t modified = 0) {
  FileEntry out;
  // The extension must be taken before the next line moves name out, or it would be computed from
  // an emptied string.
  out.extension = lowercase_extension(name, is_dir);
  out.name = std::move(name);
  out.is_dir = is_dir;
  out.size = size;
  out.modified_ms = modified;
  return out;
}

std::vector<std::string> names(const std::vector<FileEntry>& entries) {
  std::vector<std::string> out;
  for (const FileEntry& e : entries) out.push_back(e.name);
  return out;
}

TEST(DirListing, DisplayOrderForEveryKeyAndDirection) {
  const std::vector<FileEntry> entries = {
      entry("b.txt", false, 10, 300), entry("Zeta", true),  entry("a.TXT", false, 10, 100),
      entry("c.md", false, 99, 200),  entry("alpha", true), entry("d.zip", false, 1, 400)};
  struct Case {
    std::string by, dir;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"name", "asc", {"alpha", "Zeta", "a.TXT", "b.txt", "c.md", "d.zip"}},
      {"name", "desc", {"Zeta", "alpha", "d.zip", "c.md", "b.txt", "a.TXT"}},
      {"size", "asc", {"alpha", "Zeta", "d.zip", "a.TXT", "b.txt", "c.md"}},
      {"size", "DESC", {"Zeta", "alpha", "c.md", "b.txt", "a.TXT", "d.zip"}},
      {"type", "asc", {"alpha", "Zeta", "c.md", "a.TXT", "b.txt", "d.zip"}},
      {"modified", "asc", {"alpha", "Zeta", "a.TXT", "c.md", "b.txt", "d.zip"}},
      {"modified", "desc", {"Zeta", "alpha", "d.zip", "b.txt", "c.md", "a.TXT"}},
      {"Size", "asc", {"alpha", "Zeta", "a.TXT", "b.txt", "c.md", "d.zip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by + " " + c.dir);
    auto sorted = entries;
    sort_dir_entries(sorted, sort_key_from(c.by), is_descending(c.dir));
    EXPECT_EQ(names(sorted), c.order);
  }
}

// Around the parallel threshold and far past it, the order agrees with the
// pairwise comparison.
TEST(DirListing, LargeSortsAgreeWithThePairwiseOrder) {
  // The fixed seed keeps the generated entries the same on every run.
  std::mt19937 random(7);
  for (const std::size_t count : {511u, 512u, 100000u}) {
    SCOPED_TRACE(count);
    std::vector<FileEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
      // About one in five entries is a folder. Names repeat often and sizes span only 0..49, so
      // many ties reach the tie-breaking rules.
      const bool folder = random() % 5 == 0;
      const char* ext[] = {".txt", ".JPG", "", ".gz", ".é"};
      std::string name =
          (random() % 2 ? "Ñame" : "name") + std::to_string(random() % 100000) + ext[random() % 5];
      // Modified times run from -25 to 24 and include values before the epoch.
      entries.push_back(
          entry(name, folder, random() % 50, static_cast<std::int64_t>(random() % 50) - 25));
    }
    for (const SortKey key : {SortKey::kName, SortKey::kSize, SortKey::kType, SortKey::kModified}) {
      for (const bool descending : {false, true}) {
        auto sorted = entries;
        sort_dir_entries(sorted, key, descending);
        ASSERT_EQ(sorted.size(), count);
        // adjacent_find looks for any neighbour pair that compare_dir_entries puts out of order.
        // Finding none means the sort agrees with the pairwise comparator for this key and
        // direction.
        const auto misplaced = std::adjacent_find(
            sorted.begin(), sorted.end(), [&](const FileEntry& a, const FileEntry& b) {
              return compare_dir_entries(key, descending, a, b) > 0;
            });
        EXPECT_EQ(misplaced, sorted.end()) << static_cast<int>(key) << " " << descending;
      }
    }
  }
}

// The fixture maps T: onto the TempTree root through a "T:=<root>" drives text. Its helpers list
// the folders built by each test.
class ListingTree : public ::testing::Test {
 protected:
  ListingTree() : drives_(platform::PathMap::from_drives_text("T:=" + tree_.root().string())) {}

  // Lists by name ascending and keys the result by entry name. A failed listing records a test
  // failure and yields an empty map.
  std::map<std::string, FileEntry> listed(const std::string& path, bool show_hidden) {
    const auto listing = list_directory(drives_, path, show_hidden, "name", "asc");
    EXPECT_TRUE(listing) << (listing ? "" : listing.error().text);
    std::map<std::string, FileEntry> out;
    if (listing) {
      for (const FileEntry& e : listing->entries) out[e.name] = e;
    }
    return out;
  }

  TempTree tree_;
  platform::PathMap drives_;
};

// The folder holds two dot entries, a mode-000 folder, a link to a folder and a dangling link. It
// also holds a name with invalid UTF-8 bytes, a name with a backslash, a file dated before the
// epoch and a read-only file. That is 11 entries with hidden ones, and 9 without the two dot
// entries.
TEST_F(ListingTree, ListsAnOddFolderPredictably) {
  tree_.file("d/plain.txt", "12345");
  tree_.file("d/.dotfile", "x");
  tree_.folder("d/.dotfolder");
  tree_.folder("d/sub");
  tree_.file("d/sub/inner.txt", "abc");
  const auto locked = tree_.folder("d/locked");
  // With mode 0 the folder is still listed; the cases expect it flagged read-only.
  chmod(locked.c_str(), 0);
  std::filesystem::create_symlink(tree_.root() / "d/sub", tree_.root() / "d/link-sub");
  // The expected size of the dangling link is the length of its target path text. This shows the
  // link itself is measured, not its missing target.
  std::filesystem::create_symlink(tree_.root() / "d/none", tree_.root() / "d/dangling.txt");
  tree_.file("d/bad\xFF\xFEname.txt", "z");
  tree_.file("d/back\\slash.txt", "bs");
  const auto old = tree_.file("d/old.txt", "o");
  TempTree::set_mtime(old, -1);
  const auto readonly = tree_.file("d/ro.txt", "r");
  chmod(readonly.c_str(), 0444);

  const auto hidden_too = listed(" T:/d/ ", true);
  EXPECT_EQ(hidden_too.size(), 11u);
  const auto shown = listed("T:\\d", false);
  EXPECT_EQ(shown.size(), 9u);
  EXPECT_FALSE(shown.count(".dotfile"));
  EXPECT_TRUE(hidden_too.at(".dotfile").is_hidden);
  EXPECT_TRUE(hidden_too.at(".dotfolder").is_dir);

  // The expected listed names for the two odd files. For the invalid-byte file, in_path gives the
  // different byte form expected inside the entry path.
  const std::string bad = "bad\xEF\xBF\xBD\xEF\xBF\xBDname.txt";
  const std::string back = "back\xEF\x81\x9Cslash.txt";
  struct Case {
    std::string name;
    bool is_dir, is_symlink, is_readonly;
    std::uint64_t size;
    Category category;
    std::string in_path = {};  // the name as the path carries it, when it differs
  };
  const Case cases[] = {
      {"plain.txt", false, false, false, 5, Category::kDocument},
      {"sub", true, false, false, 0, Category::kFolder},
      {"locked", true, false, true, 0, Category::kFolder},
      {"link-sub", true, true, false, 0, Category::kFolder},
      {"dangling.txt", false, true, false, (tree_.root() / "d/none").string().size(),
       Category::kDocument},
      {bad, false, false, false, 1, Category::kDocument, "bad\xEF\x83\xBF\xEF\x83\xBEname.txt"},
      {back, false, false, false, 2, Category::kDocument},
      {"ro.txt", false, false, true, 1, Category::kDocument}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(shown.count(c.name));
    const FileEntry& e = shown.at(c.name);
    // Every path is the normalized folder T:\d, a backslash, and the name or its in_path form.
    EXPECT_EQ(e.path, "T:\\d\\" + (c.in_path.empty() ? c.name : c.in_path));
    EXPECT_EQ(e.is_dir, c.is_dir);
    EXPECT_EQ(e.is_symlink, c.is_symlink);
    EXPECT_EQ(e.is_readonly, c.is_readonly);
    EXPECT_FALSE(e.is_hidden);
    EXPECT_EQ(e.size, c.size);
    EXPECT_EQ(e.category, c.category);
  }
  EXPECT_EQ(shown.at("old.txt").modified_ms, -1000);  // before 1970 stays negative
  // The stand-in for "\" maps back to the real name.
  const auto again = build_file_entry(drives_, shown.at(back).path);
  // The size of 2 matches the "bs" content of the real file, confirming the lookup reached it.
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_EQ(again->size, 2u);
}

// Totals count only direct children. T:\x has one folder and two files of 7 and 5 bytes, giving
// 12, and the 100 bytes inside f1 are not added. The drive root lists as "T:\" with no parent. T:
// followed by two backslashes lists as bare "T:", also with no parent, matching normalize_path.
TEST_F(ListingTree, TotalsParentAndPath) {
  tree_.file("x/a.bin", std::string(7, 'a'));
  tree_.file("x/b.bin", std::string(5, 'b'));
  tree_.folder("x/f1");
  tree_.file("x/f1/big", std::string(100, 'c'));
  tree_.folder("empty");
  struct Case {
    std::string path, listed;
    std::optional<std::string> parent;
    std::uint64_t dirs, files, size;
  };
  const Case cases[] = {{"T:\\x\\", "T:\\x", "T:\\", 1, 2, 12},
                        {"T:\\x\\f1", "T:\\x\\f1", "T:\\x", 0, 1, 100},
                        {"T:\\empty", "T:\\empty", "T:\\", 0, 0, 0},
                        {"T:", "T:\\", std::nullopt, 2, 0, 0},
                        {"T:\\\\", "T:", std::nullopt, 2, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto listing = list_directory(drives_, c.path, false, "size", "desc");
    ASSERT_TRUE(listing) << listing.error().text;
    EXPECT_EQ(listing->path, c.listed);
    EXPECT_EQ(listing->parent, c.parent);
    EXPECT_EQ(listing->total_dirs, c.dirs);
    EXPECT_EQ(listing->total_files, c.files);
    EXPECT_EQ(listing->total_size, c.size);
  }
}

// Each error text names the normalized folder and adds the error number in parentheses. The
// unmapped drive, the UNC path and the relative path all fail as not found. The UNC path is quoted
// without its trailing backslash.
TEST_F(ListingTree, FailuresNameTheFolderAndTheWindowsError) {
  tree_.file("file.txt");
  const auto locked = tree_.folder("locked");
  chmod(locked.c_str(), 0);
  struct Case {
    std::string path, text;
  };
  std::vector<Case> cases = {
      {"T:\\missing", "No se pudo leer 'T:\\missing': No existe el archivo o la carpeta (os error 2)"},
      {"T:\\file.txt", "No se pudo leer 'T:\\file.txt': No es una carpeta (os error 20)"},
      {"Q:\\", "No se pudo leer 'Q:\\': No existe el archivo o la carpeta (os error 2)"},
      {"\\\\srv\\share\\",
       "No se pudo leer '\\\\srv\\share': No existe el archivo o la carpeta (os error 2)"},
      {"relative", "No se pudo leer 'relative': No existe el archivo o la carpeta (os error 2)"}};
  // root reads a mode 000 folder all the same.
  if (geteuid() != 0) {
    cases.push_back(
        {"T:\\locked", "No se pudo leer 'T:\\locked': Acceso denegado (os error 13)"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto listing = list_directory(drives_, c.path, true, "name", "asc");
    ASSERT_FALSE(listing);
    EXPECT_EQ(listing.error().text, c.text);
  }
}

// The open folder is what is read, even once its path names something else:
// here a link to another folder put in its place after it was opened.
TEST_F(ListingTree, AnOpenFolderIsReadWhereverItsPathNowLeads) {
  tree_.file("shared/kept.txt", "12");
  tree_.folder("shared/inner");
  tree_.file("elsewhere/secret.txt", "s");
  // The descriptor is taken before the swap below, so it refers to the original folder.
  const int fd = ::open((tree_.root() / "shared").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // The original folder moves away and a link to the elsewhere folder takes its name. Following
  // the path now would show secret.txt, not kept.txt and inner.
  std::filesystem::rename(tree_.root() / "shared", tree_.root() / "moved");
  std::filesystem::create_directory_symlink(tree_.root() / "elsewhere", tree_.root() / "shared");

  // The path text here only names the listing; it is normalized to T:\shared with parent T:\.
  const auto listing = list_open_directory(fd, "T:\\shared\\", false, "name", "asc");
  ::close(fd);
  ASSERT_TRUE(listing) << listing.error().text;
  EXPECT_EQ(listing->path, "T:\\shared");
  EXPECT_EQ(listing->parent, "T:\\");
  // The folder sorts ahead of the file, so inner is first.
  ASSERT_EQ(listing->entries.size(), 2u);
  EXPECT_EQ(listing->entries[0].path, "T:\\shared\\inner");
  EXPECT_TRUE(listing->entries[0].is_dir);
  EXPECT_EQ(listing->entries[1].path, "T:\\shared\\kept.txt");
  EXPECT_EQ(listing->entries[1].size, 2u);
  EXPECT_EQ(listing->total_dirs, 1u);
  EXPECT_EQ(listing->total_files, 1u);
}

// The files are created out of name order to check the listing's sort on a large input.
TEST_F(ListingTree, HundredThousandEntriesComeBackSorted) {
  const auto folder = tree_.folder("many");
  constexpr int kCount = 100000;
  for (int i = 0; i < kCount; ++i) {
    // 7919 shares no factor with 100000, so i*7919 mod 100000 visits each number from 0 to 99999
    // once. The names are therefore unique.
    const std::string name =
        (folder / ("Item_" + std::to_string((i * 7919) % kCount) + ".txt")).string();
    const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  for (const char* dir : {"asc", "desc"}) {
    SCOPED_TRACE(dir);
    const auto listing = list_directory(drives_, "T:\\many", false, "name", dir);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->entries.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(listing->total_files, static_cast<std::uint64_t>(kCount));
    const bool descending = is_descending(dir);
    EXPECT_TRUE(std::is_sorted(listing->entries.begin(), listing->entries.end(),
                               [&](const FileEntry& a, const FileEntry& b) {
                                 return compare_dir_entries(SortKey::kName, descending, a, b) < 0;
                               }));
    // In character order "Item_99999.txt" is greatest, because '9' sorts after '.'.
    EXPECT_EQ(listing->entries.front().name, descending ? "Item_99999.txt" : "Item_0.txt");
  }
}

}  // namespace
}  // namespace olvane::fs
