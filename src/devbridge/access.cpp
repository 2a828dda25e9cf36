/*
 * Admits a request in a fixed order. A bad Host, then a bad Origin, gives 403 before the token is
 * looked at, and an empty token gives 401 to everyone. A bearer header or the session cookie
 * admits plainly; a query token admits only a GET and asks the response to set the cookie.
 */
#include "devbridge/access.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "loopback_http/access_checks.h"

namespace olvane::devbridge {
namespace {

namespace http = boost::beast::http;
using loopback_http::is_own_authority;
using loopback_http::same_secret;

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool has_bearer_token(const AccessPolicy& policy, const RequestHeader& header) {
  constexpr std::string_view kBearer = "Bearer ";
  const auto found = header.find(http::field::authorization);
  if (found == header.end()) return false;
  const std::string_view value = found->value();
  // The prefix is matched case-sensitively with exactly one space, so "bearer TOKEN" is refused.
  return value.starts_with(kBearer) && same_secret(value.substr(kBearer.size()), policy.token);
}

bool has_session_cookie(const AccessPolicy& policy, const RequestHeader& header) {
  const auto [first, last] = header.equal_range(http::field::cookie);
  for (auto field = first; field != last; ++field) {
    std::string_view rest = field->value();
    while (!rest.empty()) {
      const auto end = rest.find(';');
      const std::string_view pair = trim(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      // A piece without '=' is skipped without rejecting the header. The value is everything after
      // the first '=', so a token that contains '=' still compares whole.
      const auto equals = pair.find('=');
      if (equals == std::string_view::npos) continue;
      if (pair.substr(0, equals) == kSessionCookie &&
          same_secret(pair.substr(equals + 1), policy.token))
        return true;
    }
  }
  return false;
}

bool has_query_token(const AccessPolicy& policy, const RequestHeader& header) {
  if (header.method() != http::verb::get) return false;
  const auto url = boost::urls::parse_origin_form(header.target());
  if (!url) return false;
  const auto params = url->params();
  const auto found = params.find("t");
  // Only the first "t" is compared, so in "?t=x&t=TOKEN" only x counts. A bare "t" with no '=' has
  // no value and fails.
  return found != params.end() && (*found).has_value && same_secret((*found).value, policy.token);
}

}  // namespace

Admission admit(const AccessPolicy& policy, const RequestHeader& header) {
  const auto host = header.find(http::field::host);
  if (host == header.end() || !is_own_authority(host->value(), policy.port))
    return {http::status::forbidden};
  const auto origin = header.find(http::field::origin);
  if (origin != header.end()) {
    constexpr std::string_view kScheme = "http://";
    const std::string_view value = origin->value();
    if (!value.starts_with(kScheme) || !is_own_authority(value.substr(kScheme.size()), policy.port))
      return {http::status::forbidden};
  }
  if (policy.token.empty()) return {http::status::unauthorized};
  if (has_bearer_token(policy, header) || has_session_cookie(policy, header)) return {};
  // Checked last so that a request that also carries the bearer token or the cookie is not asked
  // to set the cookie again.
  if (has_query_token(policy, header)) return {http::status::ok, true};
  return {http::status::unauthorized};
}

std::string session_cookie(const AccessPolicy& policy) {
  // HttpOnly keeps page scripts from reading the token. SameSite=Strict keeps requests from other
  // sites from carrying it. Path=/ covers every route.
  return std::string(kSessionCookie) + "=" + policy.token + "; HttpOnly; SameSite=Strict; Path=/";
}

}  // namespace olvane::devbridge
