/*
 * Decides whether an address is https to a Google host: the scheme is compared without regard to
 * case, the authority is cut at the first '/', '?', '#' or backslash, any '@' rejects it, and the
 * port is dropped before the lowered host is matched against the three domains.
 */
#include "cloud/thumbnail_hosts.h"

#include <array>
#include <string>

#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

constexpr std::array<std::string_view, 3> kGoogleDomains = {"googleusercontent.com",
                                                            "googleapis.com", "google.com"};

bool under_domain(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  // The dot check stops a lookalike: "notgoogle.com" ends with "google.com", but the character
  // before that suffix is 'e', not '.'.
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

}  // namespace

bool is_google_https_address(std::string_view url) {
  constexpr std::string_view kHttps = "https://";
  if (url.size() < kHttps.size() || platform::ascii_lower(url.substr(0, kHttps.size())) != kHttps)
    return false;
  std::string_view authority = url.substr(kHttps.size());
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (authority.find('@') != std::string_view::npos) return false;
  const std::string host = platform::ascii_lower(authority.substr(0, authority.find(':')));
  for (const std::string_view domain : kGoogleDomains)
    if (under_domain(host, domain)) return true;
  return false;
}

}  // namespace olvane::cloud
