// A test client for the loopback servers: sends requests one after the other
// over one connection and reads each answer, within 20 s in all.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace olvane::loopback_http::testing {

using TestRequest = boost::beast::http::request<boost::beast::http::empty_body>;
using TestResponse = boost::beast::http::response<boost::beast::http::string_body>;

// The answers in order; fewer than the requests when the server closed the
// connection or a read failed.
inline std::vector<TestResponse> exchange(std::uint16_t port, std::vector<TestRequest> requests) {
  namespace asio = boost::asio;
  namespace beast = boost::beast;
  namespace http = beast::http;
  std::vector<TestResponse> answers;
  asio::io_context client;
  asio::co_spawn(
      client,
      [&]() -> asio::awaitable<void> {
        beast::tcp_stream stream(client);
        const asio::ip::tcp::endpoint to(asio::ip::address_v4::loopback(), port);
        co_await stream.async_connect(to, asio::use_awaitable);
        beast::flat_buffer buffer;
        for (TestRequest& request : requests) {
          auto [written_error, written] =
              co_await http::async_write(stream, request, asio::as_tuple(asio::use_awaitable));
          if (written_error) co_return;
          http::response_parser<http::string_body> parser;
          parser.body_limit(64u << 20);
          parser.skip(request.method() == http::verb::head);
          auto [read_error, read] = co_await http::async_read(stream, buffer, parser,
                                                              asio::as_tuple(asio::use_awaitable));
          if (read_error) co_return;
          answers.push_back(parser.release());
        }
      },
      [](std::exception_ptr failure) {
        if (failure) ADD_FAILURE() << "the client conversation failed";
      });
  client.run_for(std::chrono::seconds(20));
  return answers;
}

// The header names of `response` in order.
inline std::vector<std::string> header_names(const TestResponse& response) {
  std::vector<std::string> names;
  for (const auto& field : response) names.emplace_back(field.name_string());
  return names;
}

}  // namespace olvane::loopback_http::testing
