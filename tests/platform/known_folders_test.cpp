/*
 * Tests reading the XDG user folders. user_dir_from_text looks up one key in the text of a
 * user-dirs.dirs file against a given home. known_folder_path resolves a KnownFolder from HOME,
 * XDG_CONFIG_HOME and XDG_DATA_HOME, together with the user-dirs file under the config folder.
 */
#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "fs/temp_tree.h"
#include "platform/scoped_env.h"

namespace olvane::platform {
namespace {

using testing::ScopedEnv;

using olvane::testing::TempTree;

TEST(KnownFolders, ReadsUserDirsText) {
  const std::string text =
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n"
      "XDG_DOWNLOAD_DIR=\"/srv/descargas/\"\n"
      "XDG_MUSIC_DIR=\"$HOME/\"\n"
      "XDG_VIDEOS_DIR=\"relative/path\"\n"
      "  XDG_PICTURES_DIR=\"$HOME/Imágenes\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n";
  struct Case {
    std::string key;
    std::optional<std::string> path;
  };
  // By these cases, $HOME is replaced by the given home and a trailing slash is dropped. A
  // relative value gives no path, and spaces before a key are accepted. When a key repeats, the
  // last line wins. A key must match whole, so XDG_DESKTOP finds nothing.
  const Case cases[] = {{"XDG_DESKTOP_DIR", "/home/ana/Escritorio"},
                        {"XDG_DOWNLOAD_DIR", "/srv/descargas"},
                        {"XDG_MUSIC_DIR", "/home/ana"},
                        {"XDG_VIDEOS_DIR", std::nullopt},
                        {"XDG_PICTURES_DIR", "/home/ana/Imágenes"},
                        {"XDG_DOCUMENTS_DIR", "/home/ana/Documentos"},
                        {"XDG_TEMPLATES_DIR", std::nullopt},
                        {"XDG_DESKTOP", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(user_dir_from_text(text, c.key, "/home/ana"), c.path);
  }
}

TEST(KnownFolders, ResolvesFromTheEnvironment) {
  TempTree tree;
  const std::string home = tree.root().string();
  tree.file(".config/user-dirs.dirs",
            "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_MUSIC_DIR=\"$HOME\"\n");
  // HOME is set with a trailing slash, yet kProfile must come back as home without it.
  ScopedEnv home_env("HOME", home + "/");
  ScopedEnv config_env("XDG_CONFIG_HOME", home + "/.config");
  ScopedEnv data_env("XDG_DATA_HOME", home + "/data");
  struct Case {
    KnownFolder folder;
    std::optional<std::string> path;
  };
  // Downloads has no line in the file and falls back to home + "/Downloads". Music points at $HOME
  // itself, which counts as disabled and gives nullopt. LocalAppData comes straight from
  // XDG_DATA_HOME.
  const Case cases[] = {{KnownFolder::kProfile, home},
                        {KnownFolder::kDesktop, home + "/Escritorio"},
                        {KnownFolder::kDownloads, home + "/Downloads"},
                        {KnownFolder::kMusic, std::nullopt},  // set to $HOME: disabled
                        {KnownFolder::kLocalAppData, home + "/data"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.folder));
    EXPECT_EQ(known_folder_path(c.folder), c.path);
  }
}

}  // namespace
}  // namespace olvane::platform
