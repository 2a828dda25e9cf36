/*
 * Converts between POSIX paths and file URIs. file_uri percent-encodes byte by byte with no
 * parser. file_uri_path checks the scheme cheaply first, then parses with Boost.URL. It accepts
 * only an empty or "localhost" host and an absolute path, and returns the decoded path.
 */
#include "platform/file_uri.h"

#include <boost/url/parse.hpp>

#include "platform/text_case.h"

namespace olvane::platform {
namespace {

bool is_kept(unsigned char byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9'))
    return true;
  return std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(byte)) !=
         std::string_view::npos;
}

}  // namespace

std::string file_uri(std::string_view posix_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  uri.reserve(uri.size() + posix_path.size());
  for (const char c : posix_path) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_kept(byte)) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      // Example: a space (0x20) becomes "%20", and a byte 0xE9 from a non-UTF-8 name becomes
      // "%E9".
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

std::optional<std::string> file_uri_path(std::string_view text) {
  if (ascii_lower(text.substr(0, 5)) != "file:") return std::nullopt;
  const auto uri = boost::urls::parse_uri(text);
  if (!uri || uri->scheme_id() != boost::urls::scheme::file) return std::nullopt;
  const std::string host = ascii_lower(uri->host());
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string path = uri->path();
  if (!path.starts_with('/')) return std::nullopt;
  return path;
}

}  // namespace olvane::platform
