// The user's standard folders: the Linux stand-in for SHGetKnownFolderPath,
// from the XDG base directories and the xdg-user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs).
//
// Paths are POSIX paths. Calls read the environment and one small file; they
// block briefly (blocking pool or start-up). Any thread, as long as nobody
// changes the environment meanwhile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::platform {

enum class KnownFolder {
  kProfile,  // $HOME, else the password database's home
  kDesktop,
  kDocuments,
  kDownloads,
  kPictures,
  kMusic,
  kVideos,
  kLocalAppData,  // $XDG_DATA_HOME, else ~/.local/share
};

// The folder's path; none when the home folder is unknown or the user
// disabled the folder (xdg-user-dirs sets a disabled folder to $HOME itself).
// A folder the user-dirs file does not name takes its usual default
// (~/Desktop, ~/Documents, ...). Whether it exists is not checked.
[[nodiscard]] std::optional<std::string> known_folder_path(KnownFolder folder);

// The XDG base folders of data, configuration and cache ($XDG_DATA_HOME,
// $XDG_CONFIG_HOME, $XDG_CACHE_HOME, else ~/.local/share, ~/.config,
// ~/.cache); empty without a home folder.
[[nodiscard]] std::vector<std::string> xdg_base_folders();

// The value that a user-dirs.dirs text gives `key` ("XDG_DESKTOP_DIR"), with
// "$HOME" expanded; none when the text does not set it. Shell quoting is
// handled as xdg-user-dirs writes it: KEY="$HOME/Escritorio" or an absolute
// path in double quotes.
[[nodiscard]] std::optional<std::string> user_dir_from_text(std::string_view text,
                                                            std::string_view key,
                                                            std::string_view home);

}  // namespace olvane::platform
