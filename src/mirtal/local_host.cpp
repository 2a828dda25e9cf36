/*
 * Decides whether a host text names this machine or a private-range address. It tries the name
 * localhost, then IPv4, then IPv6.
 */
#include "mirtal/local_host.h"

#include <boost/asio/ip/address.hpp>
#include <string>

#include "platform/text_case.h"

namespace olvane::mirtal {

bool is_local_host(std::string_view host) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(host);
  if (platform::ascii_lower(trimmed) == "localhost") return true;
  const std::string text(trimmed);
  boost::system::error_code error;
  const auto v4 = boost::asio::ip::make_address_v4(text, error);
  if (!error) {
    const auto bytes = v4.to_bytes();
    return bytes[0] == 10 || bytes[0] == 127 || (bytes[0] == 169 && bytes[1] == 254) ||
           (bytes[0] == 172 && bytes[1] >= 16 && bytes[1] <= 31) ||
           (bytes[0] == 192 && bytes[1] == 168);
  }
  // A scoped IPv6 text such as "fe80::1%eth0" is rejected before parsing. Afterwards only loopback
  // passes.
  if (text.find('%') != std::string::npos) return false;
  const auto v6 = boost::asio::ip::make_address_v6(text, error);
  return !error && v6.is_loopback();
}

}  // namespace olvane::mirtal
