// Files on the clipboard: the formats the desktop's file managers write and
// read, across the drive map, and the two commands over the in-process
// clipboard.
#include "shellint/clipboard.h"

#include <gtest/gtest.h>

#include "app/test_app.h"
#include "shellint/in_process_desktop.h"

namespace olvane::shellint {
namespace {

// Checks the mapping between Windows-style paths and the desktop's clipboard formats in both
// directions. clipboard_targets_for turns paths into one payload per format through the drive map.
// clipboard_files_from reads those payloads back into paths and a cut flag. A TestApp then sends
// the two commands through the in-process desktop clipboard. The expectations treat C: as the
// filesystem root and D: as /mnt/data.
const platform::PathMap kDrives = platform::PathMap::from_drives_text("D:=/mnt/data");

// The "<absent>" marker lets a missing format be told apart from one whose data is empty.
std::string target_data(const std::vector<ClipboardTarget>& targets, std::string_view name) {
  for (const ClipboardTarget& target : targets)
    if (target.name == name) return target.data;
  return "<absent>";
}

TEST(Clipboard, WritesEveryFormOfTheFileList) {
  // In the URI forms the space in "a b.txt" becomes %20 and ñ becomes its UTF-8 bytes %C3%B1. The
  // plain text keeps both as they are. The gnome list has no trailing newline, while the URI list
  // ends every line with CRLF.
  const auto copied = clipboard_targets_for(kDrives, {R"(C:\tmp\a b.txt)", R"(D:\x\ñ.txt)"}, false);
  EXPECT_EQ(target_data(copied, kGnomeCopiedFiles),
            "copy\nfile:///tmp/a%20b.txt\nfile:///mnt/data/x/%C3%B1.txt");
  EXPECT_EQ(target_data(copied, kUriList),
            "file:///tmp/a%20b.txt\r\nfile:///mnt/data/x/%C3%B1.txt\r\n");
  EXPECT_EQ(target_data(copied, kPlainText), "/tmp/a b.txt\n/mnt/data/x/ñ.txt");
  // The KDE cut mark is written only when cutting, so a copy leaves it out entirely.
  EXPECT_EQ(target_data(copied, kKdeCutSelection), "<absent>");

  const auto cut = clipboard_targets_for(kDrives, {R"(C:\tmp\a)"}, true);
  EXPECT_EQ(target_data(cut, kGnomeCopiedFiles), "cut\nfile:///tmp/a");
  EXPECT_EQ(target_data(cut, kKdeCutSelection), "1");

  // A name that is not UTF-8 travels byte for byte; a path on no drive is left out.
  const auto raw = clipboard_targets_for(
      kDrives, {"C:\\tmp\\" + platform::windows_name("\xff"), R"(Q:\nowhere)"}, false);
  // Only the C: path is left, since Q: is on no drive. If every path drops, there are no targets
  // at all.
  EXPECT_EQ(target_data(raw, kUriList), "file:///tmp/%FF\r\n");
  EXPECT_TRUE(clipboard_targets_for(kDrives, {R"(Q:\nowhere)"}, false).empty());
}

TEST(Clipboard, ReadsTheFileListOfOtherPrograms) {
  struct Case {
    const char* name;
    std::optional<std::string> gnome, uri_list, kde_cut;
    ClipboardFiles expected;
  };
  // An empty optional means that format is not on the clipboard.
  const Case cases[] = {
      {"gnome copy",
       "copy\nfile:///tmp/a\nfile:///mnt/data/b%20c",
       {},
       {},
       {{R"(C:\tmp\a)", R"(D:\b c)"}, false}},
      {"gnome cut, CRLF and a trailing newline",
       "cut\r\nfile:///tmp/a\r\n",
       {},
       {},
       {{R"(C:\tmp\a)"}, true}},
      {"gnome wins over the uri list",
       "copy\nfile:///tmp/a",
       "file:///tmp/b\r\n",
       "1",
       {{R"(C:\tmp\a)"}, false}},
      {"uri list with a comment, copy",
       {},
       "# from a file manager\r\nfile:///tmp/a\r\n",
       {},
       {{R"(C:\tmp\a)"}, false}},
      {"uri list cut by the KDE mark", {}, "file:///tmp/a\r\n", "1", {{R"(C:\tmp\a)"}, true}},
      {"other schemes and hosts are dropped",
       {},
       "https://example.com/a\r\nfile://server/share/x\r\nfile://localhost/tmp/y\r\n",
       {},
       {{R"(C:\tmp\y)"}, false}},
      {"gnome text that is no file list falls back",
       "hello",
       "file:///tmp/a",
       {},
       {{R"(C:\tmp\a)"}, false}},
      {"nothing", {}, {}, {}, {}},
  };
  // Here C: stands for /mnt/data, so /tmp/a is on no drive and /mnt/data/b reads back as C:\b.
  const platform::PathMap only_data = platform::PathMap::from_drives_text("C:=/mnt/data");
  for (const Case& c : cases) {
    // SCOPED_TRACE names the failing case in the test output.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(clipboard_files_from(kDrives, c.gnome, c.uri_list, c.kde_cut), c.expected);
  }
  // A URI outside every drive is dropped.
  EXPECT_EQ(clipboard_files_from(only_data, "copy\nfile:///tmp/a\nfile:///mnt/data/b", {}, {}),
            (ClipboardFiles{{R"(C:\b)"}, false}));
}

TEST(Clipboard, CommandsGoThroughTheDesktopClipboard) {
  testing::TestApp app;
  auto desktop = app.app().states().find<InProcessDesktop>();
  const auto get = [&app] { return app.call("clipboard_get_files", "{}")->body; };

  EXPECT_EQ(get(), R"({"paths":[],"cut":false})");
  EXPECT_EQ(
      app.call("clipboard_copy_files", R"({"paths":["C:\\tmp\\a","C:\\tmp\\b"],"cut":true})")->body,
      "null");
  EXPECT_EQ(get(), R"({"paths":["C:\\tmp\\a","C:\\tmp\\b"],"cut":true})");
  // An empty list leaves the clipboard as it was.
  EXPECT_EQ(app.call("clipboard_copy_files", R"({"paths":[],"cut":false})")->body, "null");
  EXPECT_EQ(get(), R"({"paths":["C:\\tmp\\a","C:\\tmp\\b"],"cut":true})");
  // Text alone is no file list.
  ASSERT_TRUE(desktop->offer_clipboard({{std::string(kPlainText), "/tmp/a"}}));
  EXPECT_EQ(get(), R"({"paths":[],"cut":false})");
}

}  // namespace
}  // namespace olvane::shellint
