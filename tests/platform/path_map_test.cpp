/*
 * Tests PathMap, which turns Windows drive paths into POSIX paths and back. Its drive letters come
 * from text such as "D:=/some/dir" or from the OLVANE_DRIVES variable, with C present and rooted
 * at "/" unless the text sets it. It also tests windows_name, posix_name and display_name, which
 * carry names that Windows cannot hold through paths in both directions, and checks that paths
 * survive a round trip through both conversions.
 */
#include "platform/path_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::platform {
namespace {

// U+F05C, which stands for a POSIX "\" inside a Windows name.
constexpr std::string_view kStandIn = "\xEF\x81\x9C";

std::string with_stand_in(std::string_view before, std::string_view after) {
  return std::string(before) + std::string(kStandIn) + std::string(after);
}

TEST(PathMap, DrivesText) {
  struct Case {
    std::string_view text;
    std::vector<char> letters;
    std::string_view c_root;
    std::optional<std::string> d_root;
  };
  // By these cases, letters are matched without regard to case and C is listed first. Roots are
  // normalized, losing trailing slashes, "." and "..". A later entry for the same letter wins.
  // Malformed entries are skipped: a relative or empty root, a digit or two-letter drive, a
  // missing ":" or "=".
  const Case cases[] = {
      {"", {'C'}, "/", {}},
      {"D:=/some/dir;E:=/other", {'C', 'D', 'E'}, "/", "/some/dir"},
      {"d:=/some/dir/", {'C', 'D'}, "/", "/some/dir"},
      {"C:=/srv/c;D:=/x/./y/../z", {'C', 'D'}, "/srv/c", "/x/z"},
      {";;D:=relative;1:=/x;DD:=/x;D=/x;E:=;F:/x;G:=/g", {'C', 'G'}, "/", {}},
      {"D:=/a;D:=/b", {'C', 'D'}, "/", "/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PathMap map = PathMap::from_drives_text(c.text);
    EXPECT_EQ(map.letters(), c.letters);
    EXPECT_EQ(map.root('c'), std::string(c.c_root));
    EXPECT_EQ(map.root('D'), c.d_root);
  }
}

TEST(PathMap, FromEnvironment) {
  ASSERT_EQ(setenv("OLVANE_DRIVES", "e:=/media/usb", 1), 0);
  const PathMap map = PathMap::from_environment();
  // The variable is removed right after reading, so the second from_environment sees only the
  // default C.
  unsetenv("OLVANE_DRIVES");
  EXPECT_EQ(map.letters(), (std::vector<char>{'C', 'E'}));
  EXPECT_EQ(map.root('E'), "/media/usb");
  EXPECT_EQ(PathMap::from_environment().letters(), std::vector<char>{'C'});
}

TEST(PathMap, ToPosix) {
  const PathMap map = PathMap::from_drives_text("D:=/data;E:=/media/usb");
  struct Case {
    std::string windows;
    std::optional<std::string> posix;
  };
  const Case cases[] = {
      {R"(C:\home\me\a.txt)", "/home/me/a.txt"},
      {"c:/home/me/", "/home/me"},
      {R"(C:\)", "/"},
      {R"(D:\)", "/data"},
      {R"(d:\x\y)", "/data/x/y"},
      {R"(E:\a\\b\.\c)", "/media/usb/a/b/c"},
      {R"(D:\x\..\y)", "/data/y"},
      {R"(D:\..\..\etc\passwd)", "/data/etc/passwd"},
      {R"(D:\x\..\..)", "/data"},
      {R"(C:\..)", "/"},
      {with_stand_in(R"(C:\tmp\a)", "b"), R"(/tmp/a\b)"},
      {"C:", {}},
      {R"(C:relative)", {}},
      {R"(relative\a)", {}},
      {R"(\rooted)", {}},
      {R"(\\srv\share\a)", {}},
      {R"(\\?\C:\a)", {}},
      {R"(F:\a)", {}},
      {std::string("C:\\a\0b", 6), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(map.to_posix(c.windows), c.posix);
  }
}

TEST(PathMap, ToWindows) {
  const PathMap map = PathMap::from_drives_text("D:=/data;E:=/data/usb");
  struct Case {
    std::string posix;
    std::optional<std::string> windows;
  };
  // The longest matching root wins, so /data/usb/f goes to E. Roots match only whole components,
  // so /data/usbx stays under D and /data2/x falls to C. Paths inside no drive go under C.
  const Case cases[] = {
      {"/home/me/a.txt", R"(C:\home\me\a.txt)"},
      {"/", R"(C:\)"},
      {"/data", R"(D:\)"},
      {"/data/", R"(D:\)"},
      {"/data/x/y", R"(D:\x\y)"},
      {"/data2/x", R"(C:\data2\x)"},
      {"/data/usb/f", R"(E:\f)"},
      {"/data/usbx", R"(D:\usbx)"},
      {"//data///x/./y", R"(D:\x\y)"},
      {"/data/usb/../x", R"(D:\x)"},
      {R"(/tmp/a\b)", with_stand_in(R"(C:\tmp\a)", "b")},
      {"relative/a", {}},
      {"", {}},
      {std::string("/a\0b", 4), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.posix);
    EXPECT_EQ(map.to_windows(c.posix), c.windows);
  }

  // With C mapped to /srv/c, a path inside no root has no Windows form at all.
  const PathMap without_c = PathMap::from_drives_text("C:=/srv/c");
  EXPECT_EQ(without_c.to_windows("/home"), std::nullopt);
  EXPECT_EQ(without_c.to_windows("/srv/c/x"), R"(C:\x)");
}

// A raw name, its form in a path and its form on screen.
struct NameForms {
  std::string raw, in_path, shown;
};

// Each row is checked both ways. in_path must turn back into raw exactly, while shown is for
// display and may lose bytes.
const NameForms kNameForms[] = {
    {"plain.txt", "plain.txt", "plain.txt"},
    {"ñandú", "ñandú", "ñandú"},
    {"a\\b", with_stand_in("a", "b"), with_stand_in("a", "b")},
    {"bad\xFF.txt", "bad\xEF\x83\xBF.txt", "bad\xEF\xBF\xBD.txt"},
    {"lat\xE9", "lat\xEF\x83\xA9", "lat\xEF\xBF\xBD"},
    // A four-byte sequence cut short: one mark on screen, every byte kept in the path.
    {"\xF0\x9F\x98x", "\xEF\x83\xB0\xEF\x82\x9F\xEF\x82\x98x", "\xEF\xBF\xBDx"},
    // Real characters of the stand-in range are escaped byte by byte.
    {"\xEF\x83\xBF", "\xEF\x83\xAF\xEF\x82\x83\xEF\x82\xBF", "\xEF\x83\xBF"},
    {std::string(kStandIn), "\xEF\x83\xAF\xEF\x82\x81\xEF\x82\x9C", std::string(kStandIn)},
};

TEST(PathMap, NamesWindowsCannotHoldTravelLosslessly) {
  const PathMap map;
  for (const NameForms& c : kNameForms) {
    SCOPED_TRACE(c.in_path);
    EXPECT_EQ(windows_name(c.raw), c.in_path);
    EXPECT_EQ(posix_name(c.in_path), c.raw);
    EXPECT_EQ(display_name(c.raw), c.shown);
    // Names are converted inside whole paths too, and the separators around them stay as they are.
    EXPECT_EQ(map.to_windows("/tmp/" + c.raw + "/x"), "C:\\tmp\\" + c.in_path + "\\x");
    EXPECT_EQ(map.to_posix("C:\\tmp\\" + c.in_path), "/tmp/" + c.raw);
  }
}

TEST(PathMap, RoundTrips) {
  const PathMap map = PathMap::from_drives_text("D:=/data;E:=/media/usb");
  // The path ending in a backslash keeps that backslash inside the last name, and it must survive
  // the trip through kStandIn.
  const std::string posix_paths[] = {"/",
                                     "/home/me/a b.txt",
                                     "/data",
                                     "/data/ñandú/ü.txt",
                                     "/media/usb/x",
                                     R"(/tmp/back\slash\)",
                                     "/tmp/.hidden"};
  for (const std::string& posix : posix_paths) {
    SCOPED_TRACE(posix);
    const auto windows = map.to_windows(posix);
    ASSERT_TRUE(windows);
    EXPECT_EQ(map.to_posix(*windows), posix);
  }
}

}  // namespace
}  // namespace olvane::platform
