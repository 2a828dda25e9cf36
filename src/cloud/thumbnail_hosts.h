// The hosts a Drive thumbnail address may name to receive the access token.
// Pure: any thread.
#pragma once

#include <string_view>

namespace olvane::cloud {

// Whether `url` is https to a host that is, or ends in "." and,
// googleusercontent.com, googleapis.com or google.com: no user part, any
// port, the scheme and host in any letter case.
[[nodiscard]] bool is_google_https_address(std::string_view url);

}  // namespace olvane::cloud
