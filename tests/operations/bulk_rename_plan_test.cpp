// The bulk rename planner over a small real tree: every name rule, the
// invalid-name test, existing targets, duplicates and their precedence.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "operations/bulk_rename.h"
#include "platform/temp_dir.h"

namespace olvane::operations {
namespace {

using olvane::testing::TempDir;
using olvane::testing::write_file;
namespace stdfs = std::filesystem;

// The planner's error texts are compared with these as whole strings, so its messages must match
// them exactly, accents included.
constexpr std::string_view kInvalid = "Nombre contiene caracteres inválidos en Windows";
constexpr std::string_view kExists = "Ya existe otro archivo con este nombre";
constexpr std::string_view kDuplicate = "Nombre duplicado dentro del lote";

// One planned row per input path, in the same order. An unset error means the row must carry no
// error at all. The rows show that conflict and error are set apart: an invalid name can come with
// conflict false, as in "sub\b.txt".
struct Expected {
  std::string new_name;
  bool changed;
  bool conflict = false;
  std::optional<std::string_view> error = std::nullopt;
};

// Paths are relative to drive D: with "/" between names, and d() turns them into Windows paths. A
// path that already begins with "D:" is passed as it stands.
struct Case {
  std::string_view label;
  std::vector<std::string> paths;  // below D:\, "/" separated
  BulkRenameRule rule;
  std::vector<Expected> rows;
};

class BulkRenamePlan : public ::testing::Test {
 protected:
  // root_ is declared before drives_, so the temporary folder exists when D: is mapped onto it.
  // Swapping the two members would map D: from a folder not yet made.
  BulkRenamePlan() : drives_(platform::PathMap::from_drives_text("D:=" + root_.path().string())) {
    // Each file is created with its parent folders and holds "x". "ex/c?.txt" exists on disk so
    // that a "?" suffix meets both an invalid name and an existing target, and the invalid error
    // must win.
    for (const char* file :
         {"p/a.txt", "p/b.txt", "p/1.txt", "p/2.txt", "file/Fotos.JPG", "p/nota.txt", "p/Foto.JPG",
          "p/LEEME", "p/xxa.txt", "p/foto_12.txt", "p/informe.final.pdf", "p/.gitignore",
          "p/hola MUNDO_feliz-día 2do.txt", "p/straße.txt", "ex/a.txt", "ex/b.txt", "ex/c.txt",
          "ex/c?.txt", "ex/sub/a.txt"}) {
      stdfs::create_directories((root_.path() / file).parent_path());
      write_file(root_.path() / file, "x");
    }
    // A folder with a dotted name, which renames as a whole. With a lower-case rule it becomes
    // "x_fotos.jpg", while the file "file/Fotos.JPG" keeps its extension apart and becomes
    // "x_fotos.JPG".
    stdfs::create_directories(root_.path() / "dir/Fotos.JPG");
    stdfs::create_directories(root_.path() / "ex/carpeta.v2");
    // A link to a folder keeps its dots like a folder. A link to a file counts as an existing
    // target. A dangling link does not block its name.
    stdfs::create_directory_symlink("carpeta.v2", root_.path() / "ex/enlace.v2");
    stdfs::create_symlink("a.txt", root_.path() / "ex/enlace.txt");
    stdfs::create_symlink("nada.txt", root_.path() / "ex/roto.txt");
    // More entries than a folder with two of the batch's paths is listed for.
    stdfs::create_directories(root_.path() / "big");
    // Files f0 through f89 exist, so renaming f2 to f3 must report an existing target without the
    // folder being listed, while ff1 and ff2 stay free.
    for (int i = 0; i < 90; ++i) write_file(root_.path() / "big" / ("f" + std::to_string(i)), "x");
  }

  // For example, "p/a.txt" becomes "D:\p\a.txt".
  static std::string d(const std::string& relative) {
    std::string path = "D:\\" + relative;
    for (auto& c : path)
      if (c == '/') c = '\\';
    return path;
  }

  TempDir root_;
  platform::PathMap drives_;
};

// Sets only the counter start and padding on `rule`, so a case can add the other fields with
// designated initializers.
BulkRenameRule numbered(std::int64_t start, std::uint64_t pad, BulkRenameRule rule = {}) {
  rule.numbering_start = start;
  rule.numbering_pad = pad;
  return rule;
}

TEST_F(BulkRenamePlan, Rows) {
  // Traced examples. Start INT64_MAX wraps to INT64_MIN on the second path. Pad 20 yields 8
  // digits, as in "a00000001". Start -5 with pad 3 gives "-05". Renaming 1 to 2 while 2 becomes 3
  // raises no conflict, because the batch frees the name. When two rows collide, both are marked;
  // the unchanged second row still counts. Duplicate outranks invalid, and invalid outranks
  // existing. Prefix "sub\" is invalid even though ex/sub exists.
  const Case cases[] = {
      {"no paths", {}, {.find = "a", .replace = "b"}, {}},
      {"empty find is never compiled",
       {"p/a.txt"},
       {.find = "", .use_regex = true},
       {{"a.txt", false}}},
      {"a folder keeps its dots",
       {"dir/Fotos.JPG", "file/Fotos.JPG"},
       {.prefix = "x_", .case_mode = "lower"},
       {{"x_fotos.jpg", true}, {"x_fotos.JPG", true}}},
      {"extension included",
       {"p/nota.txt"},
       {.case_mode = "upper", .include_extension = true},
       {{"NOTA.TXT", true}}},
      {"extension apart", {"p/nota.txt"}, {.case_mode = "upper"}, {{"NOTA.txt", true}}},
      {"numbering appended to the suffix",
       {"p/a.txt", "p/b.txt"},
       numbered(1, 2),
       {{"a01.txt", true}, {"b02.txt", true}}},
      {"numbering after the extension",
       {"p/a.txt", "p/b.txt"},
       numbered(1, 2, {.include_extension = true}),
       {{"a.txt01", true}, {"b.txt02", true}}},
      {"tokens in prefix and suffix",
       {"p/a.txt", "p/b.txt"},
       numbered(7, 1, {.prefix = "{n}_", .suffix = "-{n}{n}"}),
       {{"7_a-77.txt", true}, {"8_b-88.txt", true}}},
      {"token in the prefix only",
       {"p/a.txt"},
       numbered(3, 0, {.prefix = "{n}_", .suffix = "_s"}),
       {{"3_a_s.txt", true}}},
      {"token without numbering", {"p/a.txt"}, {.prefix = "{n}"}, {{"{n}a.txt", true}}},
      {"negative start", {"p/a.txt"}, numbered(-5, 3), {{"a-05.txt", true}}},
      {"long numbers are never cut", {"p/a.txt"}, numbered(1234, 2), {{"a1234.txt", true}}},
      {"pad above 8", {"p/a.txt"}, numbered(1, 20), {{"a00000001.txt", true}}},
      {"counter wraps",
       {"p/a.txt", "p/b.txt"},
       numbered(INT64_MAX, 1),
       {{"a9223372036854775807.txt", true}, {"b-9223372036854775808.txt", true}}},
      {"duplicates in the batch",
       {"p/a.txt", "p/b.txt"},
       {.find = "a", .replace = "b", .case_sensitive = true},
       {{"b.txt", true, true, kDuplicate}, {"b.txt", false, true, kDuplicate}}},
      {"a name the batch frees",
       {"p/1.txt", "p/2.txt"},
       numbered(2, 1, {.find = ".+", .use_regex = true}),
       {{"2.txt", true}, {"3.txt", true}}},
      {"case only", {"p/Foto.JPG"}, {.case_mode = "lower"}, {{"foto.JPG", true}}},
      {"drive root", {"D:\\"}, {.case_mode = "upper"}, {{"D:\\", false, false, kInvalid}}},
      {"empty new name",
       {"p/LEEME"},
       {.find = ".+", .use_regex = true},
       {{"", true, true, kInvalid}}},
      {"dot names",
       {"p/a.txt", "p/b.txt"},
       {.find = ".+", .replace = ".", .use_regex = true, .include_extension = true},
       {{".", true, true, kDuplicate}, {".", true, true, kDuplicate}}},
      {"parent name",
       {"p/LEEME"},
       {.find = ".+", .replace = "..", .use_regex = true},
       {{"..", true, true, kInvalid}}},
      {"case-insensitive literal reads a template",
       {"p/nota.txt"},
       {.find = "O", .replace = "$0$0"},
       {{"noota.txt", true}}},
      {"case-insensitive literal dollar",
       {"p/nota.txt"},
       {.find = "O", .replace = "$$"},
       {{"n$ta.txt", true}}},
      {"case-sensitive literal is literal",
       {"p/nota.txt"},
       {.find = "o", .replace = "$0$$", .case_sensitive = true},
       {{"n$0$$ta.txt", true}}},
      {"case-sensitive literal misses",
       {"p/nota.txt"},
       {.find = "O", .replace = "x", .case_sensitive = true},
       {{"nota.txt", false}}},
      {"case-insensitive pattern",
       {"p/foto_12.txt"},
       {.find = "FOTO", .replace = "img", .use_regex = true},
       {{"img_12.txt", true}}},
      {"case-sensitive pattern",
       {"p/foto_12.txt"},
       {.find = "FOTO", .replace = "img", .use_regex = true, .case_sensitive = true},
       {{"foto_12.txt", false}}},
      {"named and numbered groups",
       {"p/foto_12.txt"},
       {.find = R"((?P<word>[a-z]+)_(\d+))", .replace = "${2}-$word", .use_regex = true},
       {{"12-foto.txt", true}}},
      {"a name runs as far as it can",
       {"p/foto_12.txt"},
       {.find = R"(([a-z]+)_(\d+))", .replace = "$2_$1", .use_regex = true},
       {{"foto.txt", true}}},
      {"missing groups give nothing",
       {"p/foto_12.txt"},
       {.find = R"(([a-z]+)_(\d+)|(z))", .replace = "$1${3}${9}$nombre.", .use_regex = true},
       {{"foto..txt", true}}},
      {"a dollar without a reference stays",
       {"p/foto_12.txt"},
       {.find = "_", .replace = "$-${}${", .use_regex = true},
       {{"foto$-${}${12.txt", true}}},
      {"empty matches after a match are skipped",
       {"p/xxa.txt"},
       {.find = "x*", .replace = "-", .use_regex = true},
       {{"-a-.txt", true}}},
      {"empty pattern matches",
       {"p/LEEME"},
       {.find = "z*", .replace = "-", .use_regex = true},
       {{"-L-E-E-M-E-", true}}},
      {"full upper mapping", {"p/straße.txt"}, {.case_mode = "upper"}, {{"STRASSE.txt", true}}},
      {"title case",
       {"p/hola MUNDO_feliz-día 2do.txt"},
       {.case_mode = "title"},
       {{"Hola Mundo_Feliz-Día 2do.txt", true}}},
      {"unknown case mode", {"p/Foto.JPG"}, {.case_mode = "Lower"}, {{"Foto.JPG", false}}},
      {"last dot splits",
       {"p/informe.final.pdf"},
       {.find = ".", .replace = "_", .case_sensitive = true},
       {{"informe_final.pdf", true}}},
      {"leading dot does not split",
       {"p/.gitignore"},
       {.case_mode = "upper"},
       {{".GITIGNORE", true}}},
      {"target outside the batch",
       {"ex/a.txt"},
       {.find = "a", .replace = "b"},
       {{"b.txt", true, true, kExists}}},
      // Paths that share a folder are read relative to it.
      {"existing target in a shared folder",
       {"ex/a.txt", "ex/b.txt"},
       {.find = "a", .replace = "c", .case_sensitive = true},
       {{"c.txt", true, true, kExists}, {"b.txt", false}}},
      {"a folder keeps its dots in a shared folder",
       {"ex/carpeta.v2", "ex/a.txt"},
       {.case_mode = "upper"},
       {{"CARPETA.V2", true}, {"A.txt", true}}},
      {"a link to a folder keeps its dots in a shared folder",
       {"ex/enlace.v2", "ex/a.txt"},
       {.case_mode = "upper"},
       {{"ENLACE.V2", true}, {"A.txt", true}}},
      {"a link to a file is an existing target in a shared folder",
       {"ex/a.txt", "ex/b.txt"},
       {.find = "b", .replace = "enlace", .case_sensitive = true},
       {{"a.txt", false}, {"enlace.txt", true, true, kExists}}},
      {"a dangling link is no target in a shared folder",
       {"ex/a.txt", "ex/b.txt"},
       {.find = "b", .replace = "roto", .case_sensitive = true},
       {{"a.txt", false}, {"roto.txt", true}}},
      {"existing and free targets in a shared folder too large to list",
       {"big/f1", "big/f2"},
       {.case_sensitive = true, .prefix = "f"},
       {{"ff1", true}, {"ff2", true}}},
      {"existing target in a shared folder too large to list",
       {"big/f1", "big/f2"},
       {.find = "2", .replace = "3", .case_sensitive = true},
       {{"f1", false}, {"f3", true, true, kExists}}},
      {"a target below a shared folder",
       {"ex/a.txt", "ex/b.txt"},
       {.prefix = "sub\\"},
       {{"sub\\a.txt", true, true, kInvalid}, {"sub\\b.txt", true, false, kInvalid}}},
      {"invalid name over an existing target",
       {"ex/c.txt"},
       {.suffix = "?"},
       {{"c?.txt", true, true, kInvalid}}},
      {"duplicate over invalid",
       {"p/a.txt", "p/b.txt"},
       {.find = ".+", .replace = "x|", .use_regex = true},
       {{"x|.txt", true, true, kDuplicate}, {"x|.txt", true, true, kDuplicate}}},
      {"duplicate ignoring case",
       {"p/a.txt", "p/b.txt"},
       {.find = "a", .replace = "B", .case_sensitive = true},
       {{"B.txt", true, true, kDuplicate}, {"b.txt", false, true, kDuplicate}}},
  };
  // SCOPED_TRACE labels each failure with the case name, and later with the row's path, because
  // all cases run inside one test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> paths;
    // Cases naming a drive directly, such as "D:\", skip d(), which would otherwise prepend a
    // second drive.
    for (const auto& path : c.paths) paths.push_back(path.starts_with("D:") ? path : d(path));
    const auto rows = plan_bulk_rename(drives_, paths, c.rule);
    // A planning failure prints the planner's error text, so the case shows why it failed instead
    // of just reporting a size mismatch.
    ASSERT_TRUE(rows.has_value()) << rows.error().text;
    ASSERT_EQ(rows->size(), c.rows.size());
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const auto& row = (*rows)[i];
      const auto& expected = c.rows[i];
      SCOPED_TRACE(row.original_path);
      // Rows must come back in input order, since each row is paired with its path by index.
      EXPECT_EQ(row.original_path, paths[i]);
      EXPECT_EQ(row.new_name, expected.new_name);
      EXPECT_EQ(row.changed, expected.changed);
      EXPECT_EQ(row.conflict, expected.conflict);
      // The expected error is a string_view, so it is wrapped in an optional<string> to compare
      // with the row's field. Unset means the row must have no error.
      EXPECT_EQ(row.error,
                expected.error ? std::optional<std::string>(*expected.error) : std::nullopt);
    }
  }
}

TEST_F(BulkRenamePlan, OriginalNames) {
  // Checks how the displayed original name is derived. A file gives its last component, a drive
  // root gives its full path "D:\", and a trailing separator is ignored, so "D:\p\sub\" yields
  // "sub".
  const auto rows = plan_bulk_rename(drives_, {d("p/a.txt"), "D:\\", "D:\\p\\sub\\"}, {});
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ((*rows)[0].original_name, "a.txt");
  EXPECT_EQ((*rows)[1].original_name, "D:\\");
  EXPECT_EQ((*rows)[2].original_name, "sub");
}

TEST_F(BulkRenamePlan, BadPatternFailsWithoutRows) {
  // An unbalanced "(" cannot compile as a pattern, so the whole plan fails and returns no rows.
  const auto rows = plan_bulk_rename(drives_, {d("p/a.txt")}, {.find = "(", .use_regex = true});
  ASSERT_FALSE(rows.has_value());
  EXPECT_TRUE(rows.error().text.starts_with("Regex inválido: ")) << rows.error().text;
  // The message must go on past its prefix, which means the pattern engine's own reason is
  // appended.
  EXPECT_GT(rows.error().text.size(), std::string_view("Regex inválido: ").size());
}

TEST(BulkRenameCounterToken, ReplacesEveryToken) {
  // Only the exact lower-case "{n}" is replaced, every time it appears. So "{N}" stays, and
  // "{{n}}" keeps its outer braces and becomes "{07}". Text without the token comes back
  // unchanged.
  EXPECT_EQ(replace_counter_token("{n}-{n}{N}{{n}}", "07"), "07-07{N}{07}");
  EXPECT_EQ(replace_counter_token("sin", "1"), "sin");
}

TEST(BulkRenameTarget, JoinsTheParent) {
  // The new name replaces the last component and keeps the parent with its separator. A drive root
  // or a bare name has no parent to keep, so the result is just the new name.
  EXPECT_EQ(rename_target("C:\\a\\x.txt", "y.txt"), "C:\\a\\y.txt");
  EXPECT_EQ(rename_target("C:\\x.txt", "y.txt"), "C:\\y.txt");
  EXPECT_EQ(rename_target("C:\\", "y"), "y");
  EXPECT_EQ(rename_target("x.txt", "y.txt"), "y.txt");
}

}  // namespace
}  // namespace olvane::operations
