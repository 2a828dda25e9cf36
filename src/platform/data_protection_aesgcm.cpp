/*
 * Seals and opens user data with AES-256-GCM through OpenSSL EVP. protect asks key_for for a
 * keyring key, falls back to the key file, records in the header byte which key it used, and sends
 * a fresh nonce, the header and the text through run_cipher. unprotect checks the header, asks
 * only the source the blob names, and opens the text. Each key is wiped as soon as the cipher has
 * run.
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <span>

#include "platform/data_protection.h"
#include "platform/protection_key.h"
#include "platform/random.h"

namespace olvane::platform {
namespace {

constexpr std::string_view kMagic = "OLVP";
constexpr unsigned char kVersion = 1;
// Four magic bytes, the version and the source byte. The smallest valid blob, one that seals empty
// text, is therefore 6 + 12 + 16 = 34 bytes.
constexpr std::size_t kHeaderBytes = 6;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// With use_keyring false the keyring is never asked. `create` lets a missing key be made;
// unprotect passes false, so opening never makes a new key.
std::optional<std::string> key_for(KeySource source, const ProtectionKeys& keys, bool create) {
  if (source == KeySource::kKeyring) return keys.use_keyring ? keyring_key(create) : std::nullopt;
  return key_file_key(keys.key_file, create);
}

// AES-256-GCM over `input` with `header` as associated data; `tag` is written
// when sealing and checked when opening.
bool run_cipher(bool seal, const std::string& key, std::string_view nonce, std::string_view header,
                std::string_view input, std::string& output, unsigned char* tag) {
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) return false;
  auto* init = seal ? &EVP_EncryptInit_ex : &EVP_DecryptInit_ex;
  auto* update = seal ? &EVP_EncryptUpdate : &EVP_DecryptUpdate;
  int length = 0;
  // GCM adds no padding, so the output is exactly as long as the input. For the same reason Final
  // is given no output buffer.
  output.assign(input.size(), '\0');
  if (init(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
  // The nonce length is set between the two init calls because it must be known before the key and
  // nonce are loaded.
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1)
    return false;
  if (init(context.get(), nullptr, nullptr, bytes_of(key), bytes_of(nonce)) != 1) return false;
  // An update with a null output feeds associated data. The header is authenticated but not
  // encrypted, so changing the magic, version or source byte makes the tag fail.
  if (update(context.get(), nullptr, &length, bytes_of(header), static_cast<int>(header.size())) !=
      1)
    return false;
  if (update(context.get(), bytes_of(output), &length, bytes_of(input),
             static_cast<int>(input.size())) != 1)
    return false;
  if (seal) {
    return EVP_EncryptFinal_ex(context.get(), nullptr, &length) == 1 &&
           EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
  }
  // The expected tag must be set before DecryptFinal_ex, which is where it is checked. `output`
  // already holds decrypted bytes even when the check fails.
  return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
         EVP_DecryptFinal_ex(context.get(), nullptr, &length) == 1;
}

}  // namespace

void wipe(std::string& secret) {
  // OPENSSL_cleanse is used because a compiler cannot remove it the way it may remove a memset of
  // memory about to be freed.
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

std::optional<std::string> protect(std::string_view plain, const ProtectionKeys& keys) {
  // The keyring is tried first and the key file only when it yields no key. The source byte then
  // tells unprotect which single key to ask for.
  KeySource source = KeySource::kKeyring;
  std::optional<std::string> key = key_for(source, keys, true);
  if (!key) {
    source = KeySource::kKeyFile;
    key = key_for(source, keys, true);
  }
  if (!key) return std::nullopt;
  std::string blob(kMagic);
  blob += static_cast<char>(kVersion);
  blob += static_cast<char>(source);
  std::string nonce(kNonceBytes, '\0');
  // Every call draws a new random nonce, because reusing a nonce under the same GCM key breaks its
  // secrecy and integrity.
  fill_random(std::as_writable_bytes(std::span(nonce.data(), nonce.size())));
  std::string sealed;
  unsigned char tag[kTagBytes];
  // At this point `blob` holds only the 6-byte header, which becomes the associated data.
  const bool done = run_cipher(true, *key, nonce, blob, plain, sealed, tag);
  // The key is wiped whether or not sealing succeeded.
  wipe(*key);
  if (!done) return std::nullopt;
  blob += nonce;
  blob += sealed;
  blob.append(reinterpret_cast<const char*>(tag), kTagBytes);
  return blob;
}

std::optional<std::string> unprotect(std::string_view blob, const ProtectionKeys& keys) {
  // Checking the length first keeps blob[4], blob[5] and every substr below in range.
  if (blob.size() < kHeaderBytes + kNonceBytes + kTagBytes || !blob.starts_with(kMagic) ||
      static_cast<unsigned char>(blob[4]) != kVersion)
    return std::nullopt;
  // Only source bytes 1 and 2 get past the next line; any other value is refused.
  const auto source = static_cast<KeySource>(static_cast<unsigned char>(blob[5]));
  if (source != KeySource::kKeyring && source != KeySource::kKeyFile) return std::nullopt;
  std::optional<std::string> key = key_for(source, keys, false);
  if (!key) return std::nullopt;
  const std::string_view header = blob.substr(0, kHeaderBytes);
  const std::string_view nonce = blob.substr(kHeaderBytes, kNonceBytes);
  // The ciphertext is everything between the nonce and the tag. For example, a 39-byte blob holds
  // 39 − 34 = 5 bytes of ciphertext.
  const std::string_view sealed =
      blob.substr(kHeaderBytes + kNonceBytes, blob.size() - kHeaderBytes - kNonceBytes - kTagBytes);
  unsigned char tag[kTagBytes];
  std::memcpy(tag, blob.data() + blob.size() - kTagBytes, kTagBytes);
  std::string plain;
  const bool opened = run_cipher(false, *key, nonce, header, sealed, plain, tag);
  wipe(*key);
  if (!opened) {
    // A failed tag can leave decrypted bytes in `plain`, so they are wiped before the function
    // returns none.
    wipe(plain);
    return std::nullopt;
  }
  return plain;
}

}  // namespace olvane::platform
