// Where the protection key lives: the desktop keyring through libsecret, or a
// 0600 key file. Internal to data protection; calls block.
#pragma once

#include <optional>
#include <string>

namespace olvane::platform {

inline constexpr std::size_t kProtectionKeyBytes = 32;

// The key in the keyring; with `create`, a new one is stored when there is
// none. None without a session bus, with a locked keyring, or on any failure.
[[nodiscard]] std::optional<std::string> keyring_key(bool create);

// The key in `path`; with `create`, a new file is made (0600) when there is
// none. None when it cannot be read or is not 32 bytes.
[[nodiscard]] std::optional<std::string> key_file_key(const std::string& path, bool create);

}  // namespace olvane::platform
