// The checks a server on 127.0.0.1 makes before any other work. A Host (or
// Origin) that names the server itself defeats DNS rebinding: a page of
// another site that resolves its own name to 127.0.0.1 still sends that name.
// A token the client presents is compared without its timing telling how much
// of it was right. Pure; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace olvane::loopback_http {

// Whether `authority` (a Host value, or an Origin without its scheme) is
// "127.0.0.1:<port>" or "localhost:<port>", the name in any case:
// "LocalHost:4100" is, "127.0.0.1:41000" and "evil.example:4100" are not.
[[nodiscard]] bool is_own_authority(std::string_view authority, std::uint16_t port);

// Equal in constant time for strings of the same length.
[[nodiscard]] bool same_secret(std::string_view a, std::string_view b);

}  // namespace olvane::loopback_http
