// Who may talk to the loopback bridge. Every request, WebSocket upgrades
// included, is admitted here before any other work: the Host header must name
// the bridge itself (loopback_http/access_checks.h), an Origin header, when
// sent, must be the bridge's own origin (which defeats other pages in the
// browser), and the per-run token must come with the request: as a bearer
// token, as the session cookie, or (GET only) as the query parameter `t` of
// the page load.
// Pure functions over the request header; nothing here blocks.
#pragma once

#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <cstdint>
#include <string>
#include <string_view>

namespace olvane::devbridge {

inline constexpr std::string_view kSessionCookie = "olvane_session";

struct AccessPolicy {
  std::string token;
  std::uint16_t port = 0;
};

struct Admission {
  // ok: admitted; otherwise 403 (Host, Origin) or 401 (token).
  boost::beast::http::status status = boost::beast::http::status::ok;
  // Admitted through the query token: the response sets the session cookie.
  bool token_from_query = false;

  bool admitted() const { return status == boost::beast::http::status::ok; }
};

using RequestHeader = boost::beast::http::request_header<>;

[[nodiscard]] Admission admit(const AccessPolicy& policy, const RequestHeader& header);

// The Set-Cookie value that hands the token to the page.
[[nodiscard]] std::string session_cookie(const AccessPolicy& policy);

}  // namespace olvane::devbridge
