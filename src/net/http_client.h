// HttpClient: HTTP and HTTPS requests from coroutines, on libcurl's multi
// interface driven by the task runtime's reactor (no thread waits for a
// socket). A client is shareable: any number of tasks may send through it at
// once, and connections are reused between them unless a request asks for a
// fresh one.
//
// What every request gets: the client's User-Agent, its total timeout unless
// the request sets one, no "Expect:" header, no Content-Type that the caller
// did not set, redirects followed to https only with the Authorization header
// kept for the same scheme, host and port alone, a cap on the body, the
// environment's proxies with loopback peers always reached directly.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <tl/expected.hpp>

#include "net/http_types.h"
#include "runtime/runtime.h"

namespace olvane::net {

class CurlService;

struct HttpClientOptions {
  std::string user_agent;
  std::chrono::milliseconds timeout{45000};
  // Test servers speak plain http; only then may a redirect lead to http.
  bool allow_plain_redirects = false;
};

using HttpResult = tl::expected<HttpResponse, std::string>;

class HttpClient {
 public:
  // Fails when libcurl cannot start. The executor must be an io_context's.
  [[nodiscard]] static tl::expected<std::shared_ptr<HttpClient>, std::string> create(
      const boost::asio::any_io_executor& executor, HttpClientOptions options);

  // The final response of any status, or the description of why none came
  // (connection, TLS, timeout, a header value that cannot be sent, the body
  // cap, a reader or sink that gave up, a refused redirect).
  runtime::Task<HttpResult> send(HttpRequest request) const;

  const HttpClientOptions& options() const { return options_; }

  HttpClient(CurlService& service, HttpClientOptions options)
      : service_(service), options_(std::move(options)) {}

 private:
  CurlService& service_;
  HttpClientOptions options_;
};

}  // namespace olvane::net
