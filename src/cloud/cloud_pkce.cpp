/*
 * Builds the PKCE values. A seed of three hex UUIDs and the Unix time is Base64url-encoded and cut
 * to 64 characters to make the verifier. The SHA-256 of that verifier, Base64url-encoded again, is
 * the challenge, and a fourth UUID is the state.
 */
#include "cloud/cloud_pkce.h"

#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include "cloud/cloud_session.h"
#include "platform/random.h"

namespace olvane::cloud {
namespace {

constexpr std::size_t kVerifierLength = 64;

// A version 4 UUID as 32 hex digits.
std::string hex_uuid() {
  std::string uuid = platform::uuid_v4();
  std::erase(uuid, '-');
  return uuid;
}

}  // namespace

std::string base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // Unpadded output holds four characters per three bytes, rounded up: 5 bytes need (20 + 2) / 3 =
  // 7.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(group >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // A one-byte tail yields two characters and a two-byte tail three, with no '=' padding. For the
  // single byte 0xFF, group is 0xFF0000, which gives "_w".
  if (rest == 0) return out;
  unsigned group = byte(i) << 16;
  if (rest == 2) group |= byte(i + 1) << 8;
  out += kAlphabet[(group >> 18) & 63];
  out += kAlphabet[(group >> 12) & 63];
  if (rest == 2) out += kAlphabet[(group >> 6) & 63];
  return out;
}

std::string pkce_challenge(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  // The 32-byte digest becomes 43 unpadded Base64url characters.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return base64url(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string pkce_verifier(std::string_view seed) {
  // The seed holds at least 96 hex digits, so its Base64url form has at least 128 characters, and
  // the cut to 64 always applies.
  return base64url(seed).substr(0, kVerifierLength);
}

PkceValues make_pkce() {
  const std::string seed = hex_uuid() + hex_uuid() + hex_uuid() + std::to_string(now_unix_secs());
  PkceValues values;
  values.verifier = pkce_verifier(seed);
  values.challenge = pkce_challenge(values.verifier);
  values.state = hex_uuid();
  return values;
}

}  // namespace olvane::cloud
