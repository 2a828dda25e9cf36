// Which hosts the phone link may talk to: this machine, and the private
// ranges a phone on the local network, a USB tether or Wi-Fi Direct uses.
#pragma once

#include <string_view>

namespace olvane::mirtal {

// After trimming: "localhost" in any ASCII case; a dotted IPv4 address in
// 10/8, 127/8, 169.254/16, 172.16/12 or 192.168/16; the IPv6 address ::1.
// Anything else is false: other names, a port or brackets, 100.64.0.1.
[[nodiscard]] bool is_local_host(std::string_view host);

}  // namespace olvane::mirtal
