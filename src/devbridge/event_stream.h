// The event stream of the loopback bridge: every event of the EventHub goes to
// every open WebSocket on GET /events as a text frame
// {"event":name,"payload":payload}. One hub sink fans out to all sockets; each
// socket has its own write queue, so each client sees the events in emission
// order however fast the others read.
#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/events.h"
#include "devbridge/routes.h"
#include "runtime/runtime.h"

namespace olvane::devbridge {

// One client connection. Its stream's executor must be a strand.
class EventSocket : public std::enable_shared_from_this<EventSocket> {
 public:
  explicit EventSocket(boost::beast::tcp_stream stream);

  // Completes the upgrade, then reads (and ignores) what the client sends
  // until it closes. Frames pushed before the upgrade completes are kept.
  runtime::Task<void> run(const Request& upgrade);

  // Queues one frame; callable from any thread.
  void push(std::shared_ptr<const std::string> frame);

 private:
  // A client that stops reading is dropped rather than buffered without end.
  static constexpr std::size_t kMaxQueued = 10000;

  void enqueue(std::shared_ptr<const std::string> frame);
  void start_writing();
  static runtime::Task<void> write_queued(std::shared_ptr<EventSocket> self);

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  // Touched on the stream's strand only.
  std::deque<std::shared_ptr<const std::string>> queue_;
  bool open_ = false;
  bool closed_ = false;
  bool writing_ = false;
};

class EventFanout : public std::enable_shared_from_this<EventFanout> {
 public:
  EventFanout() = default;
  EventFanout(const EventFanout&) = delete;
  EventFanout& operator=(const EventFanout&) = delete;

  // Adds the one sink to `hub` (the sink holds the fanout alive); detach
  // removes it. `hub` must outlive the attachment.
  void attach(bridge::EventHub& hub);
  void detach();

  void add(const std::shared_ptr<EventSocket>& socket);
  void publish(const bridge::Event& event);

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<EventSocket>> sockets_;
  bridge::EventHub* hub_ = nullptr;
  std::size_t sink_id_ = 0;
};

// The text frame of one event.
[[nodiscard]] std::string event_frame(const bridge::Event& event);

}  // namespace olvane::devbridge
