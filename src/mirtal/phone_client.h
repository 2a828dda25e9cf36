// The phone's HTTP client and the requests it sends: every request goes
// straight to the phone (never through a proxy: the PIN travels in the
// clear), on a connection of its own, with the headers "x-mirtal-pin" and
// "X-Mirtal-Client: Olvane", within 120 s from connecting to the last byte.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/http_client.h"

namespace olvane::mirtal {

inline constexpr std::string_view kPhoneUserAgent = "Olvane/0.1 (Mirtal Native C++ Bridge)";
inline constexpr auto kPhoneRequestTimeout = std::chrono::seconds(120);
// Bounds on what the phone may send back.
inline constexpr std::uint64_t kInfoBodyLimit = 1ull << 20;
inline constexpr std::uint64_t kManifestBodyLimit = 64ull << 20;
inline constexpr std::uint64_t kRefusalBodyLimit = 64ull << 10;

// The client of MirtalManager::http. Throws std::runtime_error("error
// inicializando cliente Mirtal HTTP") when libcurl cannot start.
[[nodiscard]] std::shared_ptr<net::HttpClient> make_phone_http_client(
    const boost::asio::any_io_executor& executor);

// Whether a PIN can travel as a header value: printable ASCII and tab only
// (a CR or LF would start a header of its own).
[[nodiscard]] bool is_sendable_pin(std::string_view pin);

// Adds "x-mirtal-pin: <pin>". A PIN that cannot be sent makes the request
// fail when sent, before any connection.
void with_pin_header(net::HttpRequest& request, std::string_view pin);

// `method` to base_url + route with both headers, no proxy, a fresh
// connection, and a body cap of kRefusalBodyLimit (callers that read more
// raise it).
[[nodiscard]] net::HttpRequest phone_request(std::string method, std::string_view base_url,
                                             std::string_view route, std::string_view pin);

}  // namespace olvane::mirtal
