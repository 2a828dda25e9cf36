/*
 * Builds a TLS server identity in memory. generate_certificate makes a P-256 key and a self-signed
 * version 3 certificate signed with SHA-256. It has a random serial, common name "Olvane",
 * validity from an hour back to ten years ahead, and the given names as subject alternative names.
 * make_ephemeral_tls then serialises the certificate to DER, hashes it to hex, and installs
 * certificate and key in a new Asio TLS server context. The OpenSSL objects live in unique_ptrs
 * with their matching free functions. Errors are read from OpenSSL's per-thread queue, which is
 * cleared first so a stale error is not reported.
 */
#include "pc_share/ephemeral_tls.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/random.h"

namespace olvane::pc_share {
namespace {

// 3650 days, leap days ignored: 315,360,000 seconds.
constexpr long kValiditySeconds = 10L * 365 * 24 * 60 * 60;
constexpr std::string_view kCertFailure = "No se pudo generar certificado TLS efímero: ";

// Turns an OpenSSL free function into a stateless deleter, so each unique_ptr alias frees with the
// right call.
template <class T, void (*Free)(T*)>
struct Closer {
  void operator()(T* value) const { Free(value); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Closer<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Closer<X509, X509_free>>;
using NamesPtr = std::unique_ptr<GENERAL_NAMES, Closer<GENERAL_NAMES, GENERAL_NAMES_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Closer<BIGNUM, BN_free>>;

// The last OpenSSL error of this thread, or `fallback` when there is none.
std::string openssl_error(std::string_view fallback) {
  // Takes the earliest queued error and discards the rest, so later calls start from an empty
  // queue.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return std::string(fallback);
  std::array<char, 256> text{};
  ERR_error_string_n(code, text.data(), text.size());
  return text.data();
}

Result<GENERAL_NAME*> alternative_name(const std::string& name) {
  std::array<unsigned char, 16> address{};
  int address_size = 0;
  if (inet_pton(AF_INET, name.c_str(), address.data()) == 1)
    address_size = 4;
  else if (inet_pton(AF_INET6, name.c_str(), address.data()) == 1)
    address_size = 16;
  GENERAL_NAME* entry = GENERAL_NAME_new();
  if (!entry) return fail(openssl_error("out of memory"));
  if (address_size != 0) {
    ASN1_OCTET_STRING* ip = ASN1_OCTET_STRING_new();
    if (!ip || !ASN1_OCTET_STRING_set(ip, address.data(), address_size)) {
      ASN1_OCTET_STRING_free(ip);
      GENERAL_NAME_free(entry);
      return fail(openssl_error("out of memory"));
    }
    // The entry takes ownership of `ip`, so freeing the entry frees it.
    GENERAL_NAME_set0_value(entry, GEN_IPADD, ip);
    return entry;
  }
  // Only printable ASCII without spaces is accepted. An empty name or "café.local" fails as an
  // invalid DNS name.
  const bool ascii_name = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
  });
  ASN1_IA5STRING* dns = ascii_name ? ASN1_IA5STRING_new() : nullptr;
  if (!dns || !ASN1_STRING_set(dns, name.data(), static_cast<int>(name.size()))) {
    ASN1_IA5STRING_free(dns);
    GENERAL_NAME_free(entry);
    return fail("invalid DNS name: \"" + name + "\"");
  }
  GENERAL_NAME_set0_value(entry, GEN_DNS, dns);
  return entry;
}

Result<void> add_alternative_names(X509* cert, const std::vector<std::string>& names) {
  // The stack owns the entries pushed into it and frees them with itself. An entry whose push
  // fails is not in it and is freed separately.
  NamesPtr list(sk_GENERAL_NAME_new_null());
  if (!list) return fail(openssl_error("out of memory"));
  for (const std::string& name : names) {
    auto entry = alternative_name(name);
    // The first bad name aborts the whole certificate, and the names already built are freed with
    // the list.
    if (!entry) return tl::unexpected(entry.error());
    if (!sk_GENERAL_NAME_push(list.get(), *entry)) {
      GENERAL_NAME_free(*entry);
      return fail(openssl_error("out of memory"));
    }
  }
  if (!X509_add1_ext_i2d(cert, NID_subject_alt_name, list.get(), 0, X509V3_ADD_DEFAULT))
    return fail(openssl_error("cannot add the subject alternative names"));
  return {};
}

Result<void> set_random_serial(X509* cert) {
  std::array<std::byte, 16> bytes{};
  platform::fill_random(bytes);
  // A DER INTEGER with its top bit set is negative. Clearing that bit keeps the 16-byte big-endian
  // value positive, at most 127 bits.
  bytes[0] &= std::byte{0x7F};  // a positive serial
  BignumPtr number(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()), nullptr));
  if (!number || !BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert)))
    return fail(openssl_error("cannot set the serial number"));
  return {};
}

struct Generated {
  KeyPtr key;
  CertPtr cert;
};

Result<Generated> generate_certificate(const std::vector<std::string>& names) {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!key) return fail(openssl_error("cannot generate the key"));
  CertPtr cert(X509_new());
  if (!cert || !X509_set_version(cert.get(), X509_VERSION_3))
    return fail(openssl_error("out of memory"));
  if (auto serial = set_random_serial(cert.get()); !serial) return tl::unexpected(serial.error());
  X509_NAME* subject = X509_get_subject_name(cert.get());
  const auto* common_name = reinterpret_cast<const unsigned char*>("Olvane");
  // Issuer set to the subject makes it self-signed. notBefore an hour back lets clients whose
  // clock runs a little behind accept it.
  if (!X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, common_name, -1, -1, 0) ||
      !X509_set_issuer_name(cert.get(), subject) ||
      !X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60 * 60) ||
      !X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) ||
      !X509_set_pubkey(cert.get(), key.get()))
    return fail(openssl_error("cannot fill the certificate"));
  if (auto added = add_alternative_names(cert.get(), names); !added)
    return tl::unexpected(added.error());
  if (!X509_sign(cert.get(), key.get(), EVP_sha256()))
    return fail(openssl_error("cannot sign the certificate"));
  return Generated{std::move(key), std::move(cert)};
}

std::string der_of(X509* cert) {
  // A first call with a null output only measures. The second writes the bytes and advances `out`.
  const int size = i2d_X509(cert, nullptr);
  if (size <= 0) return {};
  std::string der(static_cast<std::size_t>(size), '\0');
  auto* out = reinterpret_cast<unsigned char*>(der.data());
  i2d_X509(cert, &out);
  return der;
}

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // A SHA-256 digest is 32 bytes, so 64 hex digits, high nibble first.
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

}  // namespace

Result<EphemeralTls> make_ephemeral_tls(const std::vector<std::string>& names) {
  ERR_clear_error();
  auto generated = generate_certificate(names);
  if (!generated) return fail(std::string(kCertFailure) + generated.error().text);
  EphemeralTls tls;
  tls.cert_der = der_of(generated->cert.get());
  if (tls.cert_der.empty()) return fail(std::string(kCertFailure) + openssl_error("DER"));
  tls.cert_sha256 = sha256_hex(tls.cert_der);

  tls.context = std::make_shared<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server);
  SSL_CTX* context = tls.context->native_handle();
  if (!SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) ||
      !SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION))
    return fail("TLS versions error: " + openssl_error("unsupported"));
  // No client certificate is requested or checked.
  SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
  if (SSL_CTX_use_certificate(context, generated->cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context, generated->key.get()) != 1 ||
      SSL_CTX_check_private_key(context) != 1)
    return fail("TLS cert config error: " + openssl_error("rejected"));
  return tls;
}

}  // namespace olvane::pc_share
