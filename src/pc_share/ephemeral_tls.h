// The share's TLS identity: a new self-signed ECDSA P-256 certificate for
// every start of the server, kept in memory only (never on disk), and the TLS
// server context (TLS 1.2 and 1.3, no client certificates) that holds it.
//
// Synchronous; generating the key takes a few milliseconds. Any thread.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace olvane::pc_share {

struct EphemeralTls {
  std::shared_ptr<boost::asio::ssl::context> context;
  std::string cert_der;     // the certificate the handshake presents
  std::string cert_sha256;  // SHA-256 of cert_der, 64 lower-case hex digits
};

// Names become subject alternative names in order: an IPv4 or IPv6 address
// as an IP entry, any other text as a DNS name (plain ASCII only). Failures:
// "No se pudo generar certificado TLS efímero: {}", "TLS versions error: {}",
// "TLS cert config error: {}".
[[nodiscard]] Result<EphemeralTls> make_ephemeral_tls(const std::vector<std::string>& names);

}  // namespace olvane::pc_share
