/*
 * Tests parse_startup_args, which turns a command line into a StartupDecision: none, open a path
 * (optionally selecting an item in it), or pass a shell location on. run_cases prepends a program
 * path and supplies a file test backed by three fixed paths. It records every path that file test
 * is asked about, so each case pins both the decision and which paths were probed, in order. The
 * cases cover switches, quoting, trimming, case folding, shell locations, POSIX paths and file
 * URIs under drive maps. A final test calls the parser with no file test, so the real file system
 * answers.
 */
#include "app/startup_args.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace olvane::app {
namespace {

// U+F05C: a POSIX "\" inside a name, as a Windows path shows it.
const std::string kStandIn = "\xEF\x81\x9C";

// With select left as nullopt the decision opens the path with no item selected.
StartupDecision open(std::string path, std::optional<std::string> select = std::nullopt) {
  return OpenPath{{std::move(path), std::move(select)}};
}
// Opens kHomePath with nothing selected, which is the decision for the computer-folder locations
// below.
StartupDecision home() { return open(std::string(kHomePath)); }
StartupDecision pass(std::string location) { return PassToExplorer{std::move(location)}; }

// Gives readable text for failure messages. Any alternative other than StartupNone and
// PassToExplorer is read as OpenPath, and std::get throws if that is not what it holds.
std::string describe(const StartupDecision& decision) {
  if (std::holds_alternative<StartupNone>(decision)) return "None";
  if (const auto* passed = std::get_if<PassToExplorer>(&decision)) {
    return "PassToExplorer(" + passed->location + ")";
  }
  const StartupPath& target = std::get<OpenPath>(decision).target;
  return "Open(" + target.path + ", " + target.select_path.value_or("<none>") + ")";
}

// One table row, which names the case for SCOPED_TRACE.
struct Case {
  std::string name;
  std::vector<std::string> args;  // without the program's own path
  StartupDecision expected;
  // Compared as a vector, so both the order and the count of probes matter. An empty list means
  // the file test was never consulted.
  std::vector<std::string> probed;  // the paths the file test is asked about
};

// Paths count as existing only by exact, case-sensitive string match against this set.
void run_cases(const std::vector<Case>& cases, const platform::PathMap& drives) {
  const std::set<std::string> files = {R"(C:\Users\ana\a.txt)", R"(C:\home\me\a.txt)",
                                       R"(C:\home\me\a b.txt)"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first item is the program's own path, containing a space. Prepending it makes every case
    // exercise the skipping of that item.
    std::vector<std::string> args = {R"(C:\Program Files\Olvane\olvane.exe)"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> probed;
    // The file test records the path first and then answers, so paths that turn out missing are
    // recorded too.
    const StartupDecision decision = parse_startup_args(args, drives, [&](std::string_view path) {
      probed.emplace_back(path);
      return files.contains(std::string(path));
    });
    // On failure, describe shows the decision that was actually made.
    EXPECT_EQ(decision, c.expected) << describe(decision);
    EXPECT_EQ(probed, c.probed);
  }
}

// A plain existing file opens its parent folder with the file selected, and it is probed; a
// missing file opens as given with no selection. Select switches take the path as the selection
// without probing it. Roots, bare names and shell text that have no parent fall back to kHomePath
// as the folder.
TEST(StartupArgs, SwitchesAndPaths) {
  const std::string file = R"(C:\Users\ana\a.txt)";
  const std::string folder = R"(C:\Users\ana)";
  const std::vector<Case> cases = {
      {"no arguments", {}, StartupNone{}, {}},
      {"only switches", {"/e", "/N", "/SePaRaTe", "--", "--flag", "  "}, StartupNone{}, {}},
      {"select alone", {"/select"}, StartupNone{}, {}},
      {"select comma alone", {"/Select,"}, StartupNone{}, {}},
      {"select with path", {"/select," + file}, open(folder, file), {}},
      {"select then path", {"/select,", file}, open(folder, file), {}},
      {"select with quoted path", {"/select,\"" + file + "\""}, open(folder, file), {}},
      {"select with spaced quoted path", {"/select,  \"" + file + "\"\t"}, open(folder, file), {}},
      {"select with only quotes", {"/select,\"\"", file}, open(folder, file), {}},
      {"upper-case select", {R"(/SELECT,C:\x\y.txt)"}, open(R"(C:\x)", R"(C:\x\y.txt)"), {}},
      // Not a switch: the whole item is a path, and a leading "/" makes it a
      // POSIX path whose name holds backslashes.
      {"mixed-case select",
       {R"(/Select,C:\x\y.txt)"},
       open(R"(C:\Select,C:)" + kStandIn + "x" + kStandIn + "y.txt"),
       {R"(C:\Select,C:)" + kStandIn + "x" + kStandIn + "y.txt"}},
      {"select makes a folder a selection", {"/select", folder}, open(R"(C:\Users)", folder), {}},
      {"existing file", {file}, open(folder, file), {file}},
      {"missing file",
       {R"(C:\Users\ana\b.txt)"},
       open(R"(C:\Users\ana\b.txt)"),
       {R"(C:\Users\ana\b.txt)"}},
      {"select drive root", {"/select", R"(C:\)"}, open(std::string(kHomePath), R"(C:\)"), {}},
      {"select bare drive", {"/select,C:"}, open(std::string(kHomePath), "C:"), {}},
      {"select share root",
       {"/select", R"(\\srv\share)"},
       open(std::string(kHomePath), R"(\\srv\share)"),
       {}},
      {"select bare name", {"/select", "a.txt"}, open(std::string(kHomePath), "a.txt"), {}},
      {"select with forward slashes", {"/select", "C:/a/b/"}, open("C:/a", "C:/a/b/"), {}},
      {"computer folder", {"shell:MyComputerFolder"}, home(), {}},
      {"computer folder any case", {"SHELL:mycomputerfolder"}, home(), {}},
      {"below computer folder",
       {R"(shell:MyComputerFolder\x)"},
       pass(R"(shell:MyComputerFolder\x)"),
       {}},
      {"This PC class", {"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"}, home(), {}},
      {"Home class lower-case", {"shell:::{f874310e-b6b7-47dc-bc84-b9e6b38f5903}"}, home(), {}},
      {"below This PC",
       {R"(::{20D04FE0-3AEA-1069-A2D8-08002B30309D}\::{21EC2020-3AEA-1069-A2DD-08002B30309D})"},
       home(),
       {}},
      {"select flag ignored for home", {"/select", "shell:MyComputerFolder"}, home(), {}},
      {"shell downloads", {"shell:Downloads"}, pass("shell:Downloads"), {}},
      {"other class",
       {"::{645FF040-5081-101B-9F08-00AA002F954E}"},
       pass("::{645FF040-5081-101B-9F08-00AA002F954E}"),
       {}},
      {"select shell location", {"/select,shell:Downloads"}, pass("shell:Downloads"), {}},
      {"e with path is a path",
       {R"(/e,C:\Data)"},
       open(R"(C:\e,C:)" + kStandIn + "Data"),
       {R"(C:\e,C:)" + kStandIn + "Data"}},
      {"dash x", {"--", "--x", "-x"}, open("-x"), {"-x"}},
      {"slash x", {"/x"}, open(R"(C:\x)"), {R"(C:\x)"}},
      {"single character", {"x"}, open("x"), {"x"}},
      {"single non-ASCII character", {"é"}, open("é"), {"é"}},
      {"only quotes", {"\"\""}, open(""), {""}},
      {"one quote", {"\""}, open(""), {""}},
      {"select then only quotes", {"/select", "\"\""}, open(std::string(kHomePath), ""), {}},
      {"first path only", {R"(C:\one)", R"(C:\two)"}, open(R"(C:\one)"), {R"(C:\one)"}},
  };
  // The PathMap is empty, yet a leading "/" still lands under C:\. For example, "/x" opens "C:\x",
  // which is also how "/e,C:\Data" becomes a path.
  run_cases(cases, platform::PathMap());
}

// Trimming happens once, before quotes are stripped. The argument `" C:\a "` therefore opens `
// C:\a ` with both inner spaces kept.
TEST(StartupArgs, TrimmingAndCaseRules) {
  const std::vector<Case> cases = {
      {"Unicode white space trimmed",
       {"\xE3\x80\x80\xC2\xA0/select\xE2\x80\xA8", R"(C:\a\b)"},
       open(R"(C:\a)", R"(C:\a\b)"),
       {}},
      {"zero-width space is not white space",
       {"/select\xE2\x80\x8B"},
       open("C:\\select\xE2\x80\x8B"),
       {"C:\\select\xE2\x80\x8B"}},
      {"quotes stripped without a second trim", {"\" C:\\a \""}, open(" C:\\a "), {" C:\\a "}},
      {"white space only", {"\t\xE3\x80\x80"}, StartupNone{}, {}},
      // Only A-Z fold: U+017F (long s) upper-cases to S but is no switch letter.
      {"long s is not s",
       {"/\xC5\xBF"
        "elect",
        "C:\\a"},
       open("C:\\\xC5\xBF"
            "elect"),
       {"C:\\\xC5\xBF"
        "elect"}},
      {"long s is not a shell location",
       {"\xC5\xBFhell:Downloads"},
       open("\xC5\xBFhell:Downloads"),
       {"\xC5\xBFhell:Downloads"}},
  };
  run_cases(cases, platform::PathMap());
}

// With only D: mapped to /data, "/data/x/" becomes D:\x with its trailing slash dropped, while
// "/home/me/a.txt" becomes C:\home\me\a.txt. Being in the file set, that file opens its parent
// with itself selected.
TEST(StartupArgs, PosixPathsAndFileUris) {
  const std::vector<Case> cases = {
      {"POSIX file",
       {"/home/me/a.txt"},
       open(R"(C:\home\me)", R"(C:\home\me\a.txt)"),
       {R"(C:\home\me\a.txt)"}},
      {"POSIX folder on another drive", {"/data/x/"}, open(R"(D:\x)"), {R"(D:\x)"}},
      {"POSIX root", {"/"}, open(R"(C:\)"), {R"(C:\)"}},
      {"select POSIX path",
       {"/select,/home/me/dir"},
       open(R"(C:\home\me)", R"(C:\home\me\dir)"),
       {}},
      {"file URI percent-decoded",
       {"file:///home/me/a%20b.txt"},
       open(R"(C:\home\me)", R"(C:\home\me\a b.txt)"),
       {R"(C:\home\me\a b.txt)"}},
      {"file URI with localhost", {"FILE://LocalHost/data/y"}, open(R"(D:\y)"), {R"(D:\y)"}},
      {"select file URI",
       {"/select", "file:///data/%C3%B1and%C3%BA"},
       open(R"(D:\)", "D:\\ñandú"),
       {}},
      {"file URI on another host",
       {"file://server/share/x"},
       open("file://server/share/x"),
       {"file://server/share/x"}},
      {"file URI with NUL", {"file:///a%00b"}, open("file:///a%00b"), {"file:///a%00b"}},
      {"file URI without a path", {"file:x"}, open("file:x"), {"file:x"}},
      {"not a URI", {"file:///a b%zz"}, open("file:///a b%zz"), {"file:///a b%zz"}},
  };
  // File URIs are percent-decoded and accept an empty or localhost host in any case. Another host,
  // an encoded NUL, a missing "//" or a bad escape such as "%zz" leaves the whole text as a plain
  // path.
  run_cases(cases, platform::PathMap::from_drives_text("D:=/data"));

  const std::vector<Case> outside = {
      {"POSIX path outside every drive", {"/home/x"}, open("/home/x"), {"/home/x"}},
  };
  // Once C: is mapped to /srv/c, "/home/x" lies under no drive and is opened and probed unchanged.
  run_cases(outside, platform::PathMap::from_drives_text("C:=/srv/c"));
}

// Here the parser is called without a file test, so real files under a fresh temporary folder
// decide between selecting and plain opening.
TEST(StartupArgs, TestsTheFileSystem) {
  namespace stdfs = std::filesystem;
  std::string pattern = (stdfs::temp_directory_path() / "olvane-startup-XXXXXX").string();
  // mkdtemp writes the unique name in place over the trailing XXXXXX, which is why it is handed
  // the string's writable buffer.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const stdfs::path root = pattern;
  stdfs::create_directory(root / "folder");
  std::ofstream(root / "folder" / "a.txt") << "x";
  const platform::PathMap drives = platform::PathMap::from_drives_text("D:=" + root.string());

  struct Row {
    std::string arg;
    StartupDecision expected;
  };
  // The rows cover an existing file (parent opened, file selected), a folder (opened alone), a
  // missing file (opened as given), and a native path under the mapped root, which is translated
  // back to D: first.
  const Row rows[] = {
      {R"(D:\folder\a.txt)", open(R"(D:\folder)", R"(D:\folder\a.txt)")},
      {R"(D:\folder)", open(R"(D:\folder)")},
      {R"(D:\folder\b.txt)", open(R"(D:\folder\b.txt)")},
      {(root / "folder" / "a.txt").string(), open(R"(D:\folder)", R"(D:\folder\a.txt)")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arg);
    const std::vector<std::string> args = {"olvane", row.arg};
    EXPECT_EQ(parse_startup_args(args, drives), row.expected);
  }
  // The temporary folder is removed only after every row has run.
  stdfs::remove_all(root);
}

}  // namespace
}  // namespace olvane::app
