/*
 * Builds each event's frame once and hands the shared string to every live socket, pruning expired
 * ones. A push posts the frame to the socket's strand, where it is queued. A single detached
 * writer coroutine then sends the queue in order while run reads and discards what the client
 * sends. The reader ending, a write error or an overflowing queue sets closed_ and clears the
 * queue.
 */
#include "devbridge/event_stream.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream_base.hpp>

#include "json/writer.h"

namespace olvane::devbridge {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// Clients only listen; anything they send is read and dropped.
constexpr std::size_t kMaxIncomingMessage = 64 * 1024;

}  // namespace

std::string event_frame(const bridge::Event& event) {
  std::string frame = "{\"event\":";
  json::append_quoted(frame, event.name);
  frame += ",\"payload\":";
  // The payload is spliced in unchanged, so it must already be JSON; an empty payload becomes
  // null.
  frame += event.payload.empty() ? "null" : event.payload;
  frame += '}';
  return frame;
}

EventSocket::EventSocket(beast::tcp_stream stream) : ws_(std::move(stream)) {}

runtime::Task<void> EventSocket::run(const Request& upgrade) {
  // The plain TCP deadline is switched off so that only the WebSocket timeouts set next can end an
  // idle connection.
  beast::get_lowest_layer(ws_).expires_never();
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.read_message_max(kMaxIncomingMessage);
  ws_.text(true);
  auto [accept_error] = co_await ws_.async_accept(upgrade, asio::as_tuple(asio::use_awaitable));
  if (accept_error) {
    closed_ = true;
    queue_.clear();
    co_return;
  }
  // Frames pushed before the handshake wait until here, because start_writing does nothing while
  // open_ is false.
  open_ = true;
  start_writing();
  beast::flat_buffer incoming;
  for (;;) {
    auto [error, size] = co_await ws_.async_read(incoming, asio::as_tuple(asio::use_awaitable));
    if (error) break;
    incoming.consume(size);
  }
  closed_ = true;
  queue_.clear();
}

void EventSocket::push(std::shared_ptr<const std::string> frame) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
    self->enqueue(std::move(frame));
  });
}

void EventSocket::enqueue(std::shared_ptr<const std::string> frame) {
  if (closed_) return;
  if (queue_.size() >= kMaxQueued) {
    // When kMaxQueued frames are already waiting, the client is dropped. Closing the raw socket
    // makes the pending read and any write fail, which ends both coroutines.
    closed_ = true;
    queue_.clear();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    return;
  }
  queue_.push_back(std::move(frame));
  start_writing();
}

void EventSocket::start_writing() {
  if (!open_ || closed_ || writing_ || queue_.empty()) return;
  writing_ = true;
  // writing_ keeps it to one writer coroutine at a time; its own shared pointer holds the socket
  // alive while it runs.
  runtime::spawn_detached(ws_.get_executor(), write_queued(shared_from_this()));
}

runtime::Task<void> EventSocket::write_queued(std::shared_ptr<EventSocket> self) {
  while (!self->closed_ && !self->queue_.empty()) {
    // This local copy keeps the frame's buffer alive even if an overflow clears the queue during
    // the write.
    const std::shared_ptr<const std::string> frame = self->queue_.front();
    auto [error, written] =
        co_await self->ws_.async_write(asio::buffer(*frame), asio::as_tuple(asio::use_awaitable));
    // The reader or an overflow may have closed the socket meanwhile.
    if (error || self->closed_) {
      self->closed_ = true;
      self->queue_.clear();
      break;
    }
    self->queue_.pop_front();
  }
  self->writing_ = false;
}

void EventFanout::attach(bridge::EventHub& hub) {
  std::lock_guard lock(mutex_);
  hub_ = &hub;
  sink_id_ = hub.add_sink(
      [self = shared_from_this()](const bridge::Event& event) { self->publish(event); });
}

void EventFanout::detach() {
  std::lock_guard lock(mutex_);
  if (hub_) hub_->remove_sink(sink_id_);
  hub_ = nullptr;
}

void EventFanout::add(const std::shared_ptr<EventSocket>& socket) {
  std::lock_guard lock(mutex_);
  // Pruning here as well as in publish keeps the list from growing with clients that ended while
  // no events came.
  std::erase_if(sockets_, [](const auto& weak) { return weak.expired(); });
  sockets_.push_back(socket);
}

void EventFanout::publish(const bridge::Event& event) {
  const auto frame = std::make_shared<const std::string>(event_frame(event));
  std::lock_guard lock(mutex_);
  std::erase_if(sockets_, [&frame](const auto& weak) {
    const auto socket = weak.lock();
    if (socket) socket->push(frame);
    return !socket;
  });
}

}  // namespace olvane::devbridge
