/*
 * Builds the phone's HTTP client with its user agent and timeout. Also builds the requests the
 * client sends, each carrying the PIN and client headers, with no proxy, no redirects and a fresh
 * connection.
 */
#include "mirtal/phone_client.h"

#include <stdexcept>

namespace olvane::mirtal {

std::shared_ptr<net::HttpClient> make_phone_http_client(
    const boost::asio::any_io_executor& executor) {
  net::HttpClientOptions options;
  options.user_agent = std::string(kPhoneUserAgent);
  options.timeout = kPhoneRequestTimeout;
  auto client = net::HttpClient::create(executor, std::move(options));
  // A failed creation throws rather than returning, so callers never receive an empty pointer.
  if (!client) throw std::runtime_error("error inicializando cliente Mirtal HTTP");
  return std::move(*client);
}

bool is_sendable_pin(std::string_view pin) { return net::is_valid_header_value(pin); }

void with_pin_header(net::HttpRequest& request, std::string_view pin) {
  request.headers.emplace_back("x-mirtal-pin", std::string(pin));
}

net::HttpRequest phone_request(std::string method, std::string_view base_url,
                               std::string_view route, std::string_view pin) {
  net::HttpRequest request;
  request.method = std::move(method);
  // The route is appended exactly as given, so it must bring its own leading '/' and any query
  // string.
  request.url = std::string(base_url).append(route);
  with_pin_header(request, pin);
  request.headers.emplace_back("X-Mirtal-Client", "Olvane");
  request.proxy = net::ProxyRule::kNever;
  request.fresh_connection = true;
  request.follow_redirects = false;
  request.body_limit = kRefusalBodyLimit;
  return request;
}

}  // namespace olvane::mirtal
