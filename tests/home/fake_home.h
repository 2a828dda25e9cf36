// A home folder made for one test: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME
// point into a temporary tree that drive H: maps, so every path the scans
// report reads "H:\home\...".
#pragma once

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "fs/temp_tree.h"
#include "platform/download_origin.h"
#include "platform/path_map.h"
#include "preview/env_override.h"

namespace olvane::testing {

class FakeHome {
 public:
  FakeHome()
      : home_(tree_.folder("home")),
        env_({{"HOME", home_.string()},
              {"XDG_CONFIG_HOME", (home_ / ".config").string()},
              {"XDG_DATA_HOME", (home_ / ".local/share").string()}}),
        drives_(platform::PathMap::from_drives_text("H:=" + tree_.root().string())) {}

  const std::filesystem::path& home() const { return home_; }
  const platform::PathMap& drives() const { return drives_; }

  // A file under the home folder, modified `age` ago.
  std::filesystem::path file(const std::string& relative, std::chrono::seconds age) const {
    const auto path = tree_.file("home/" + relative, "x");
    set_age(path, age);
    return path;
  }
  std::filesystem::path folder(const std::string& relative) const {
    return tree_.folder("home/" + relative);
  }
  static void set_age(const std::filesystem::path& path, std::chrono::seconds age) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    TempTree::set_mtime(path, static_cast<long>(now - age.count()));
  }
  // Marks a file as downloaded from the internet; false when the file system
  // keeps no user attributes.
  static bool mark_downloaded(const std::filesystem::path& path) {
    const char url[] = "https://example.org/file";
    return setxattr(path.c_str(), platform::kDownloadOriginAttribute, url, sizeof url - 1, 0) == 0;
  }
  // Whether user attributes can be set here at all.
  bool keeps_user_attributes() const {
    const auto probe = tree_.file("xattr-probe");
    return mark_downloaded(probe);
  }

  // "H:\home\a\b" for "a/b".
  std::string windows(const std::string& relative) const {
    return *drives_.to_windows((home_ / relative).string());
  }

 private:
  TempTree tree_;
  std::filesystem::path home_;
  EnvOverride env_;
  platform::PathMap drives_;
};

}  // namespace olvane::testing
