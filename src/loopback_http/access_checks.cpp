/*
 * Request checks for the loopback server: the Host or Origin authority is matched against the
 * server's own address and port, and secrets are compared with OpenSSL's constant-time memcmp.
 */
#include "loopback_http/access_checks.h"

#include <openssl/crypto.h>

#include <boost/beast/core/string.hpp>
#include <string>

namespace olvane::loopback_http {

bool is_own_authority(std::string_view authority, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (!authority.ends_with(suffix)) return false;
  const std::string_view host = authority.substr(0, authority.size() - suffix.size());
  return host == "127.0.0.1" || boost::beast::iequals(host, "localhost");
}

bool same_secret(std::string_view a, std::string_view b) {
  // The length is compared first, so strings of different lengths return at once; only the content
  // comparison runs in constant time.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace olvane::loopback_http
