// The request and response records of the HTTP client, and the standard
// reason phrases its error texts show ("403 Forbidden"). Pure: any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <utility>
#include <variant>
#include <vector>

namespace olvane::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Bounds a JSON answer; previews and downloads set their own.
inline constexpr std::uint64_t kJsonBodyLimit = 32ull << 20;

// Fills `buffer` with the next bytes of an upload body and says how many it
// wrote (0 only at the end); a failure text aborts the transfer with it.
using BodyReader =
    std::function<tl::expected<std::size_t, std::string>(char* buffer, std::size_t size)>;

// An upload body read piece by piece, sent with its known Content-Length.
struct StreamedBody {
  std::uint64_t length = 0;
  BodyReader read;
};

// No body, the bytes of a string, or a streamed body.
using RequestBody = std::variant<std::monostate, std::string, StreamedBody>;

// Takes the response body piece by piece instead of collecting it; false
// aborts the transfer.
using BodySink = std::function<bool(std::string_view chunk)>;

enum class ProxyRule {
  // http_proxy, https_proxy, all_proxy and no_proxy as the environment sets
  // them; loopback addresses are never proxied.
  kEnvironment,
  // Straight to the peer, whatever the environment says.
  kNever,
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  // Sent in this order after the client's own User-Agent. Values may hold
  // only visible ASCII, space and tab.
  Headers headers;
  RequestBody body;
  // From the start of connecting until the whole body is read; the client's
  // default when absent.
  std::optional<std::chrono::milliseconds> timeout;
  // The transfer fails once the body passes this many bytes.
  std::uint64_t body_limit = kJsonBodyLimit;
  // Instead of failing there, the transfer stops and answers the first
  // `body_limit` bytes with HttpResponse::truncated set (collected bodies
  // only).
  bool cut_at_limit = false;
  // Empty: the body is collected into HttpResponse::body.
  BodySink sink;
  ProxyRule proxy = ProxyRule::kEnvironment;
  // A connection of its own, closed afterwards.
  bool fresh_connection = false;
  // 301, 302, 303, 307 and 308 are followed (to https only); the
  // Authorization header never goes to another scheme, host or port.
  bool follow_redirects = true;
};

struct HttpResponse {
  int status = 0;
  // The headers of the final answer, in arrival order.
  Headers headers;
  std::string body;
  // The body was cut at the request's limit (cut_at_limit).
  bool truncated = false;

  bool is_success() const { return status >= 200 && status <= 299; }
  // The first header of that name, compared without ASCII case.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

// The standard reason phrase of a status code, or "" when it has none.
[[nodiscard]] std::string_view reason_phrase(int status);

// "{status} {reason}", or "{status} <unknown status code>".
[[nodiscard]] std::string status_text(int status);

// Whether a header value may be sent: visible ASCII, space and tab only.
[[nodiscard]] bool is_valid_header_value(std::string_view value);

// Whether a header name is an HTTP token.
[[nodiscard]] bool is_valid_header_name(std::string_view name);

// Whether `value` is a media type the client sends as a Content-Type: a type
// and a subtype, both tokens, joined by "/", then any "; name=value"
// parameters (value a token or a quoted string): "text/plain",
// "text/plain; charset=UTF-8" are; "", "text", "text/", "a b/c" are not.
[[nodiscard]] bool is_valid_media_type(std::string_view value);

// The client's text for a media type it will not send.
[[nodiscard]] std::string invalid_media_type_text(std::string_view value);

}  // namespace olvane::net
