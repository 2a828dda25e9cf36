/*
 * Resolves the user's standard folders from the home folder, the XDG variables and the
 * user-dirs.dirs file. home_folder supplies the base for every lookup. known_folder_path reads the
 * file afresh on each call and uses the kUserDirs entry of the folder asked for, falling back to
 * that entry's name under home. Returned paths pass through without_trailing_slashes.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/known_folders.h"

namespace olvane::platform {
namespace {

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset, so HOME="" falls back to the password database.
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> home_folder() {
  if (auto home = environment("HOME")) return home;
  // If the record does not fit this buffer, getpwuid_r fails and the result is none.
  std::vector<char> buffer(16384);
  struct passwd record {};
  struct passwd* found = nullptr;
  if (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

struct UserDir {
  KnownFolder folder;
  const char* key;
  const char* fallback;  // under the home folder
};

constexpr UserDir kUserDirs[] = {
    {KnownFolder::kDesktop, "XDG_DESKTOP_DIR", "Desktop"},
    {KnownFolder::kDocuments, "XDG_DOCUMENTS_DIR", "Documents"},
    {KnownFolder::kDownloads, "XDG_DOWNLOAD_DIR", "Downloads"},
    {KnownFolder::kPictures, "XDG_PICTURES_DIR", "Pictures"},
    {KnownFolder::kMusic, "XDG_MUSIC_DIR", "Music"},
    {KnownFolder::kVideos, "XDG_VIDEOS_DIR", "Videos"},
};

std::string read_text(const std::string& path) {
  // A missing or unreadable file gives empty text, so every folder takes its fallback.
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::optional<std::string> user_dir_from_text(std::string_view text, std::string_view key,
                                              std::string_view home) {
  std::optional<std::string> value;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // The key must be followed directly by '=', so neither "XDG_DESKTOP_DIRX=" nor
    // "XDG_DESKTOP_DIR =" matches.
    if (line.compare(start, key.size(), key) != 0 || line.size() <= start + key.size() ||
        line[start + key.size()] != '=') {
      continue;
    }
    std::string raw = line.substr(start + key.size() + 1);
    // Quotes are stripped only when the value both starts and ends with one.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
      raw = raw.substr(1, raw.size() - 2);
    std::string expanded;
    // Example: with home "/home/u", "$HOME/Escritorio" becomes "/home/u/Escritorio".
    if (raw.rfind("$HOME", 0) == 0) {
      expanded = std::string(home) + raw.substr(5);
    } else if (!raw.empty() && raw.front() == '/') {
      expanded = raw;
    } else {
      continue;  // relative paths are not valid in this file
    }
    value = without_trailing_slashes(expanded);  // the last assignment wins, as in a shell
  }
  return value;
}

std::optional<std::string> known_folder_path(KnownFolder folder) {
  const auto home = home_folder();
  if (!home) return std::nullopt;
  const std::string profile = without_trailing_slashes(*home);
  if (folder == KnownFolder::kProfile) return profile;
  if (folder == KnownFolder::kLocalAppData) {
    return without_trailing_slashes(
        environment("XDG_DATA_HOME").value_or(profile + "/.local/share"));
  }
  // XDG_CONFIG_HOME is used as given, with no check that it is absolute.
  const std::string config = environment("XDG_CONFIG_HOME").value_or(profile + "/.config");
  const std::string text = read_text(config + "/user-dirs.dirs");
  for (const UserDir& dir : kUserDirs) {
    if (dir.folder != folder) continue;
    const auto path =
        user_dir_from_text(text, dir.key, profile).value_or(profile + "/" + dir.fallback);
    // This is a disabled folder. Example: "$HOME/" expands to "/home/u/", which trims to "/home/u"
    // and equals the profile, so the result is none.
    if (path == profile) return std::nullopt;
    return path;
  }
  // Reached only for a folder that has no entry in kUserDirs.
  return std::nullopt;
}

std::vector<std::string> xdg_base_folders() {
  const auto home = home_folder();
  if (!home) return {};
  const std::string profile = without_trailing_slashes(*home);
  // Returned in the order data, configuration, cache.
  return {
      without_trailing_slashes(environment("XDG_DATA_HOME").value_or(profile + "/.local/share")),
      without_trailing_slashes(environment("XDG_CONFIG_HOME").value_or(profile + "/.config")),
      without_trailing_slashes(environment("XDG_CACHE_HOME").value_or(profile + "/.cache"))};
}

}  // namespace olvane::platform
