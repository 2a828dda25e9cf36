// The per-user registry keys the program writes (HKEY_CURRENT_USER), emulated
// by one small file: string values under backslash-separated key paths, the
// default value of a key under the empty name. Key paths compare ignoring
// ASCII case, as the registry's do. Every change rewrites the whole file
// through a temporary sibling renamed over it, so a reader sees the old file
// or the new one.
//
// Calls block on the file system (a small file; the UI thread may make them).
// One writer at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/result.h"

namespace olvane::platform {

// "$XDG_CONFIG_HOME/Olvane/registry.json", else "~/.config/Olvane/..."; none
// without a home folder.
[[nodiscard]] std::optional<std::string> key_store_path();

// Why a write failed: the key could not be opened for writing (the folder or
// the temporary file could not be made), or the value could not be saved.
struct KeyStoreError {
  enum class Stage { kOpenKey, kSaveValue } stage;
  std::error_code error;
};

class KeyStore {
 public:
  explicit KeyStore(std::string file_path) : path_(std::move(file_path)) {}

  // None when the value, its key or a readable file is missing.
  [[nodiscard]] std::optional<std::string> get_string(std::string_view key,
                                                      std::string_view name) const;
  [[nodiscard]] tl::expected<void, KeyStoreError> set_string(std::string_view key,
                                                             std::string_view name,
                                                             std::string_view data);
  // Removes the key, its values and every key below it; a missing key is no
  // failure.
  [[nodiscard]] tl::expected<void, KeyStoreError> delete_tree(std::string_view key);

 private:
  std::string path_;
};

}  // namespace olvane::platform
