// Data protected for the current user: the Linux stand-in for
// CryptProtectData / CryptUnprotectData without a prompt. The text is sealed
// with AES-256-GCM under a 32-byte key of this user's, drawn once from the
// kernel: kept in the desktop keyring (Secret Service) when a session bus
// answers with an unlocked keyring, otherwise in a 0600 key file. Nothing ever
// asks the user: a locked keyring counts as absent.
//
// Blob: "OLVP", version 1, the key-source byte (1 keyring, 2 key file), a
// 12-byte nonce, the ciphertext and the 16-byte tag; the first six bytes are
// the associated data. A blob whose key is missing, or whose tag fails, was
// sealed by someone else: it does not open.
//
// Calls block (D-Bus, file system): run them on the blocking pool or at
// start-up. Keys are wiped from memory after use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace olvane::platform {

enum class KeySource : unsigned char { kKeyring = 1, kKeyFile = 2 };

struct ProtectionKeys {
  // The key file used when no keyring answers ("…/cloud_vault.key").
  std::string key_file;
  // Whether the desktop keyring may be asked at all.
  bool use_keyring = true;
};

// The sealed blob, or none when no key could be found or made.
[[nodiscard]] std::optional<std::string> protect(std::string_view plain,
                                                 const ProtectionKeys& keys);

// The plain text, or none for a blob that is not ours.
[[nodiscard]] std::optional<std::string> unprotect(std::string_view blob,
                                                   const ProtectionKeys& keys);

// Overwrites a secret's bytes before it is freed.
void wipe(std::string& secret);

}  // namespace olvane::platform
