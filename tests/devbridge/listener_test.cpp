/*
 * Runs the devbridge Server on a loopback port and talks to it over TCP as a Boost.Beast client.
 * Before each test the DevbridgeLoopback fixture starts the server on a system-chosen port and
 * serves routes built for that port without test hooks. After the test it stops the server. Each
 * test runs its client side through converse, which owns a separate io_context and fails the test
 * if the conversation does not finish in 20 s. The tests cover WebSocket event order, several
 * calls on one kept-alive connection, and early answers to requests whose body is never sent.
 */
#include "devbridge/listener.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "devbridge/bridge_fixture.h"

namespace olvane::devbridge {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::ip::tcp;
using testing::kBearer;
using testing::kToken;

class DevbridgeLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port; the routes then get the real port so their Host
    // check accepts host_.
    auto listening = Server::listen(app_.runtime, 0);
    ASSERT_TRUE(listening) << listening.error().message();
    server_ = std::move(*listening);
    server_->serve(app_.make_routes(server_->port(), false), app_.events);
    host_ = "127.0.0.1:" + std::to_string(server_->port());
  }
  void TearDown() override {
    // server_ stays null when listening failed in SetUp.
    if (server_) server_->stop();
  }

  tcp::endpoint endpoint() const { return {asio::ip::address_v4::loopback(), server_->port()}; }

  // Runs one client conversation on its own io_context, for at most 20 s.
  void converse(std::function<asio::awaitable<void>(asio::io_context&)> conversation) {
    asio::io_context client;
    bool finished = false;
    asio::co_spawn(
        client,
        [&]() -> asio::awaitable<void> {
          co_await conversation(client);
          finished = true;
        },
        [](std::exception_ptr failure) {
          // Rethrows from inside client.run_for, so an exception in the conversation fails the
          // test right there.
          if (failure) std::rethrow_exception(failure);
        });
    client.run_for(std::chrono::seconds(20));
    EXPECT_TRUE(finished) << "the conversation did not end within 20 s";
  }

  http::request<http::string_body> request(http::verb method, std::string target,
                                           std::string body) const {
    // Version 11 is HTTP/1.1; prepare_payload sets Content-Length from the body.
    http::request<http::string_body> out{method, target, 11};
    out.set(http::field::host, host_);
    out.set(http::field::authorization, kBearer);
    out.body() = std::move(body);
    out.prepare_payload();
    return out;
  }

  testing::TestApp app_;
  std::unique_ptr<Server> server_;
  std::string host_;
};

TEST_F(DevbridgeLoopback, EventsReachAWebSocketInOrder) {
  std::vector<std::string> frames;
  converse([&](asio::io_context& client) -> asio::awaitable<void> {
    websocket::stream<beast::tcp_stream> ws(client);
    co_await beast::get_lowest_layer(ws).async_connect(endpoint(), asio::use_awaitable);
    // The decorator adds the bearer token to the upgrade request, since the handshake carries no
    // other credentials.
    ws.set_option(websocket::stream_base::decorator([](websocket::request_type& upgrade) {
      upgrade.set(http::field::authorization, kBearer);
    }));
    co_await ws.async_handshake(host_, "/events", asio::use_awaitable);
    // Emitted once the handshake completes; the frames must arrive in this same order, interleaved
    // names included.
    app_.events.emit("fs-changed", R"({"n":1})");
    app_.events.emit("index-status", R"({"n":2})");
    app_.events.emit("fs-changed", R"({"n":3})");
    beast::flat_buffer buffer;
    for (int i = 0; i < 3; ++i) {
      co_await ws.async_read(buffer, asio::use_awaitable);
      EXPECT_TRUE(ws.got_text());
      frames.push_back(beast::buffers_to_string(buffer.data()));
      // Empties the buffer so the next read does not append to this frame.
      buffer.consume(buffer.size());
    }
    co_await ws.async_close(websocket::close_code::normal, asio::use_awaitable);
  });
  const std::vector<std::string> expected = {R"({"event":"fs-changed","payload":{"n":1}})",
                                             R"({"event":"index-status","payload":{"n":2}})",
                                             R"({"event":"fs-changed","payload":{"n":3}})"};
  EXPECT_EQ(frames, expected);
}

TEST_F(DevbridgeLoopback, CallsRoundTripOnOneConnection) {
  std::vector<std::string> bodies;
  converse([&](asio::io_context& client) -> asio::awaitable<void> {
    beast::tcp_stream stream(client);
    co_await stream.async_connect(endpoint(), asio::use_awaitable);
    beast::flat_buffer buffer;
    for (auto [target, body] : {std::pair{"/ipc/greet", R"({"name":"Ana"})"},
                                std::pair{"/ipc/later", ""}, std::pair{"/ipc/nope", "{}"}}) {
      auto call = request(http::verb::post, target, body);
      co_await http::async_write(stream, call, asio::use_awaitable);
      http::response<http::string_body> reply;
      co_await http::async_read(stream, buffer, reply, asio::use_awaitable);
      EXPECT_EQ(reply.result(), http::status::ok);
      bodies.push_back(reply.body());
    }
  });
  // An unknown command still answers 200, with the error inside the err envelope.
  const std::vector<std::string> expected = {R"({"ok":"hola Ana"})", R"({"ok":7})",
                                             R"({"err":"Command nope not found"})"};
  EXPECT_EQ(bodies, expected);
}

// A refused or oversized request is answered from its header; the body it
// announces is never awaited.
TEST_F(DevbridgeLoopback, AnswersFromTheHeaderWithoutWaitingForTheBody) {
  struct Case {
    std::string label;
    std::string header;
    http::status status;
  };
  // Each header announces a body that is never written: 1000 bytes without a token, or 16 * 1024 *
  // 1024 + 1 = 16777217 bytes, over the limit.
  const Case cases[] = {
      {"no token",
       "POST /ipc/greet HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 1000\r\n\r\n",
       http::status::unauthorized},
      {"body over the limit",
       "POST /ipc/greet HTTP/1.1\r\nHost: " + host_ + "\r\nAuthorization: " + kBearer +
           "\r\nContent-Length: " + std::to_string(16 * 1024 * 1024 + 1) + "\r\n\r\n",
       http::status::payload_too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    converse([&](asio::io_context& client) -> asio::awaitable<void> {
      beast::tcp_stream stream(client);
      co_await stream.async_connect(endpoint(), asio::use_awaitable);
      // Only the header bytes go out; if the server waited for the announced body, converse would
      // time out.
      co_await asio::async_write(stream, asio::buffer(c.header), asio::use_awaitable);
      beast::flat_buffer buffer;
      http::response<http::string_body> reply;
      co_await http::async_read(stream, buffer, reply, asio::use_awaitable);
      EXPECT_EQ(reply.result(), c.status);
      // The reply must not keep the connection alive, because the announced body was never read.
      EXPECT_FALSE(reply.keep_alive());
    });
  }
}

}  // namespace
}  // namespace olvane::devbridge
