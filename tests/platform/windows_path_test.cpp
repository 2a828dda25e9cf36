/*
 * Tests the Windows path parser on plain strings. It covers prefix kinds (drive, UNC, verbatim and
 * device), the root of each path, whether it is absolute, its drive letter, its components,
 * parent, file name and extension, and joining. The tables use both backslash and slash as
 * separators.
 */
#include "platform/windows_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::winpath {
namespace {

using Names = std::vector<std::string_view>;

TEST(WindowsPath, PrefixRootAndAbsolute) {
  struct Case {
    std::string_view path;
    PrefixKind kind;
    std::string_view prefix;
    std::string_view root;
    bool absolute;
    std::optional<char> drive;
  };
  // Drive-relative forms such as C: and C:a have the drive as their root but are not absolute. \a
  // has a root and no prefix and is not absolute either. A UNC root gains a separator only when
  // the path has one after the share. Drive letters come back uppercase, and a digit before the
  // colon is not a drive.
  const Case cases[] = {
      {R"(C:\a\b)", PrefixKind::kDrive, "C:", R"(C:\)", true, 'C'},
      {"d:/a", PrefixKind::kDrive, "d:", "d:/", true, 'D'},
      {"C:", PrefixKind::kDrive, "C:", "C:", false, 'C'},
      {"C:a", PrefixKind::kDrive, "C:", "C:", false, 'C'},
      {R"(\\srv\share\x)", PrefixKind::kUnc, R"(\\srv\share)", R"(\\srv\share\)", true, {}},
      {"//srv/share", PrefixKind::kUnc, "//srv/share", "//srv/share", true, {}},
      {R"(\\srv)", PrefixKind::kUnc, R"(\\srv)", R"(\\srv)", true, {}},
      {R"(\\?\C:\a)", PrefixKind::kVerbatimDrive, R"(\\?\C:)", R"(\\?\C:\)", true, 'C'},
      {R"(\\?\UNC\srv\share\a)",
       PrefixKind::kVerbatimUnc,
       R"(\\?\UNC\srv\share)",
       R"(\\?\UNC\srv\share\)",
       true,
       {}},
      {R"(\\?\Volume{x}\a)",
       PrefixKind::kVerbatim,
       R"(\\?\Volume{x})",
       R"(\\?\Volume{x}\)",
       true,
       {}},
      {R"(\\.\COM1)", PrefixKind::kDevice, R"(\\.\COM1)", R"(\\.\COM1)", true, {}},
      {R"(\a)", PrefixKind::kNone, "", R"(\)", false, {}},
      {"a\\b", PrefixKind::kNone, "", "", false, {}},
      {"1:\\a", PrefixKind::kNone, "", "", false, {}},
      {"", PrefixKind::kNone, "", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Prefix found = prefix(c.path);
    EXPECT_EQ(found.kind, c.kind);
    EXPECT_EQ(found.text, c.prefix);
    EXPECT_EQ(root(c.path), c.root);
    EXPECT_EQ(is_absolute(c.path), c.absolute);
    EXPECT_EQ(drive_letter(c.path), c.drive);
  }
}

TEST(WindowsPath, ComponentsParentNameExtension) {
  struct Case {
    std::string_view path;
    Names names;
    std::optional<std::string_view> parent;
    std::optional<std::string_view> name;
    std::optional<std::string_view> extension;
  };
  // Repeated and trailing separators are skipped. A root alone has no parent and no name, while a
  // bare name has an empty parent. The extension is the text after the last dot of the name. It is
  // absent for a leading-dot-only name (.bashrc) and for .., empty after a trailing dot, and never
  // taken from a folder (a.d).
  const Case cases[] = {
      {R"(C:\a\b)", {"a", "b"}, R"(C:\a)", "b", {}},
      {R"(C:\a)", {"a"}, R"(C:\)", "a", {}},
      {R"(C:\)", {}, {}, {}, {}},
      {"C:", {}, {}, {}, {}},
      {"C:a", {"a"}, "C:", "a", {}},
      {"a", {"a"}, "", "a", {}},
      {"", {}, {}, {}, {}},
      {R"(\\srv\share\x)", {"x"}, R"(\\srv\share\)", "x", {}},
      {R"(\\srv\share)", {}, {}, {}, {}},
      {R"(\\srv\share\)", {}, {}, {}, {}},
      {R"(C:\home\me\a.txt)", {"home", "me", "a.txt"}, R"(C:\home\me)", "a.txt", "txt"},
      {"C:/home/me/", {"home", "me"}, "C:/home", "me", {}},
      {R"(C:\a\\b\\)", {"a", "b"}, R"(C:\a)", "b", {}},
      {R"(C:\\\a)", {"a"}, R"(C:\)", "a", {}},
      {R"(C:\a\.bashrc)", {"a", ".bashrc"}, R"(C:\a)", ".bashrc", {}},
      {R"(C:\a\..)", {"a", ".."}, R"(C:\a)", "..", {}},
      {R"(C:\a\b.tar.gz)", {"a", "b.tar.gz"}, R"(C:\a)", "b.tar.gz", "gz"},
      {R"(C:\a\.a.b)", {"a", ".a.b"}, R"(C:\a)", ".a.b", "b"},
      {R"(C:\a\b.)", {"a", "b."}, R"(C:\a)", "b.", ""},
      {R"(C:\a.d\b)", {"a.d", "b"}, R"(C:\a.d)", "b", {}},
      {R"(\a)", {"a"}, R"(\)", "a", {}},
      {R"(\)", {}, {}, {}, {}},
      {R"(a\b)", {"a", "b"}, "a", "b", {}},
      {R"(\\?\C:\x\y.txt)", {"x", "y.txt"}, R"(\\?\C:\x)", "y.txt", "txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(components(c.path), c.names);
    EXPECT_EQ(parent(c.path), c.parent);
    EXPECT_EQ(file_name(c.path), c.name);
    EXPECT_EQ(extension(c.path), c.extension);
  }
}

TEST(WindowsPath, Join) {
  struct Case {
    std::string_view base;
    std::string_view name;
    std::string_view joined;
  };
  // A name with its own prefix replaces the base. Otherwise a separator is added only when the
  // base lacks one. A bare C: still gets a backslash (C:\b), and an empty base gives the name
  // unchanged.
  const Case cases[] = {
      {R"(C:\a)", "b.txt", R"(C:\a\b.txt)"},
      {R"(C:\)", "b", R"(C:\b)"},
      {"C:/a/", "b", "C:/a/b"},
      {"C:", "b", R"(C:\b)"},
      {"", "b", "b"},
      {R"(C:\a)", R"(D:\x)", R"(D:\x)"},
      {R"(C:\a)", R"(\\srv\share\x)", R"(\\srv\share\x)"},
      {R"(\\srv\share)", "x", R"(\\srv\share\x)"},
      {R"(C:\a)", R"(b\c)", R"(C:\a\b\c)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + std::string(c.name));
    EXPECT_EQ(join(c.base, c.name), c.joined);
  }
}

}  // namespace
}  // namespace olvane::winpath
