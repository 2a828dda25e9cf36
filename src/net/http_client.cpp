/*
 * Sends an HttpRequest through the io_context's CurlService and follows redirects itself. Each hop
 * prepares a new transfer, and after a redirect status next_hop decides whether and how to reissue
 * the request to the target curl reported.
 */
#include "net/http_client.h"

#include <algorithm>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>
#include <boost/url/parse.hpp>
#include <optional>

#include "net/curl_library.h"
#include "net/curl_service.h"
#include "net/curl_transfer_setup.h"

namespace olvane::net {
namespace {

constexpr int kMaxRedirects = 10;

struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

std::string lower_ascii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

std::optional<Origin> origin_of(const std::string& url) {
  const auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return std::nullopt;
  Origin origin{lower_ascii(std::string(parsed->scheme())),
                lower_ascii(std::string(parsed->encoded_host())), std::string(parsed->port())};
  if (origin.port.empty()) origin.port = origin.scheme == "https" ? "443" : "80";
  return origin;
}

void drop_header(Headers& headers, std::string_view name) {
  std::erase_if(headers, [name](const auto& header) {
    HttpResponse probe;
    probe.headers = {header};
    return probe.header(name).has_value();
  });
}

// The request to send to `target` after a redirect with `status`, or the
// reason it is not sent.
tl::expected<std::optional<HttpRequest>, std::string> next_hop(const HttpRequest& request,
                                                               int status,
                                                               const std::string& target,
                                                               const HttpClientOptions& options) {
  const auto from = origin_of(request.url);
  const auto to = origin_of(target);
  const bool allowed_scheme =
      to && (to->scheme == "https" || (options.allow_plain_redirects && to->scheme == "http"));
  if (!allowed_scheme)
    return tl::unexpected(std::string("redirección rechazada: solo se siguen direcciones https"));
  const bool keeps_method = status == 307 || status == 308;
  // 307 and 308 resend the same body, which a streamed body cannot supply again, so the redirect
  // response itself is returned.
  if (keeps_method && std::holds_alternative<StreamedBody>(request.body)) return std::nullopt;
  HttpRequest next = request;
  next.url = target;
  // An unparsable source, or any change of scheme, host or port, drops Authorization.
  if (!from || !(*from == *to)) drop_header(next.headers, "Authorization");
  // 301 and 302 turn only POST into GET, while 303 turns any method except GET and HEAD into GET,
  // dropping the body and its headers. A PUT after a 302 stays a PUT with its body.
  const bool becomes_get = !keeps_method && request.method != "GET" && request.method != "HEAD" &&
                           (status == 303 || request.method == "POST");
  if (becomes_get) {
    next.method = "GET";
    next.body = std::monostate{};
    drop_header(next.headers, "Content-Type");
    drop_header(next.headers, "Content-Length");
  }
  return next;
}

}  // namespace

tl::expected<std::shared_ptr<HttpClient>, std::string> HttpClient::create(
    const boost::asio::any_io_executor& executor, HttpClientOptions options) {
  // use_service creates the io_context's single CurlService on first use, and every client on that
  // context shares it.
  auto& context = boost::asio::query(executor, boost::asio::execution::context);
  auto& service =
      boost::asio::use_service<CurlService>(static_cast<boost::asio::io_context&>(context));
  if (!service.is_ready()) return tl::unexpected(std::string(kCurlUnavailable));
  return std::make_shared<HttpClient>(service, std::move(options));
}

runtime::Task<HttpResult> HttpClient::send(HttpRequest request) const {
  // hop counts the redirects followed so far. With 10 already followed, the 11th redirect fails as
  // too many.
  for (int hop = 0;; ++hop) {
    auto prepared = prepare_transfer(request, options_);
    if (!prepared) co_return tl::unexpected(std::move(prepared.error()));
    std::shared_ptr<CurlTransfer> transfer = std::move(*prepared);
    co_await service_.perform(transfer);
    char* redirect_url = nullptr;
    // curl reports the resolved target without following it; an empty target leaves nothing to
    // follow.
    curl().easy_getinfo(transfer->easy, CURLINFO_REDIRECT_URL, &redirect_url);
    const std::string target = redirect_url ? redirect_url : "";
    HttpResult result = transfer_result(*transfer);
    if (!result || !request.follow_redirects || !is_redirect(result->status) || target.empty())
      co_return result;
    if (hop == kMaxRedirects) co_return tl::unexpected(std::string("demasiadas redirecciones"));
    auto next = next_hop(request, result->status, target, options_);
    if (!next) co_return tl::unexpected(std::move(next.error()));
    if (!*next) co_return result;
    request = std::move(**next);
  }
}

}  // namespace olvane::net
