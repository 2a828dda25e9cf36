// The values one browser sign-in makes for itself: the PKCE code verifier and
// its S256 challenge (RFC 7636), and the state that ties the callback to the
// flow. Pure but for the random draws.
#pragma once

#include <string>
#include <string_view>

namespace olvane::cloud {

struct PkceValues {
  std::string verifier;   // 64 Base64url characters
  std::string challenge;  // 43 Base64url characters
  std::string state;      // 32 lower-case hex digits
};

// Base64url of `bytes`, without padding.
[[nodiscard]] std::string base64url(std::string_view bytes);

// Base64url, without padding, of the SHA-256 of the verifier's bytes.
[[nodiscard]] std::string pkce_challenge(std::string_view verifier);

// The verifier drawn from `seed` (three UUIDs as hex, then the Unix time):
// the first 64 characters of its Base64url form.
[[nodiscard]] std::string pkce_verifier(std::string_view seed);

// Fresh values from the system's random generator and clock.
[[nodiscard]] PkceValues make_pkce();

}  // namespace olvane::cloud
