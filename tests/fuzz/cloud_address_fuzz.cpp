// The addresses the olvane-cloud scheme reads, and the thumbnail addresses a
// provider lists, on arbitrary bytes: the text before the first newline is a
// request address, the rest a thumbnail address. A query value that is given
// back is valid UTF-8; the token goes only over https to a Google host
// without a user part.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cloud/thumbnail_hosts.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "preview/query_param.h"

namespace {

bool ends_in_google_domain(std::string_view host) {
  for (std::string_view domain : {"googleusercontent.com", "googleapis.com", "google.com"})
    if (host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                           host[host.size() - domain.size() - 1] == '.'))
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const std::string_view uri = input.substr(0, newline);
  for (std::string_view key : {"path", "key"}) {
    const auto value = olvane::preview::query_param(uri, key);
    if (value && !olvane::platform::is_valid_utf8(*value)) __builtin_trap();
  }
  if (newline == std::string_view::npos) return 0;
  const std::string_view url = input.substr(newline + 1);
  if (!olvane::cloud::is_google_https_address(url)) return 0;
  if (olvane::platform::ascii_lower(url.substr(0, 8)) != "https://") __builtin_trap();
  std::string_view authority = url.substr(8);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (authority.find('@') != std::string_view::npos) __builtin_trap();
  if (!ends_in_google_domain(
          olvane::platform::ascii_lower(authority.substr(0, authority.find(':')))))
    __builtin_trap();
  return 0;
}
