// The loopback bridge's listener: binds 127.0.0.1 only, accepts connections on
// the application's runtime and runs one session per connection, each on its
// own strand, at most 512 at once: a newcomer takes the place of the oldest
// connection that has not been admitted yet, a silent one before one that
// has sent something (runtime/connection_gate.h), and
// a failed accept pauses, logged once per run of failures. Nothing here blocks; binding happens
// before serving so the caller learns the port (a requested port of 0 takes any free one) and can
// build its routes with it.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <memory>

#include "bridge/events.h"
#include "devbridge/event_stream.h"
#include "devbridge/routes.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::devbridge {

class Server {
 public:
  static OsResult<std::unique_ptr<Server>> listen(runtime::Runtime& runtime, std::uint16_t port);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  [[nodiscard]] std::uint16_t port() const { return port_; }

  // Starts accepting, and sends every event of `events` to the open event
  // streams. Call once; `events` must outlive the server.
  void serve(std::shared_ptr<Routes> routes, bridge::EventHub& events);

  // Stops accepting new connections and detaches from the event hub; open
  // connections end with their clients or with the runtime. Idempotent.
  void stop();

 private:
  struct Shared;
  Server(std::shared_ptr<Shared> shared, std::uint16_t port);
  static runtime::Task<void> accept_loop(std::shared_ptr<Shared> shared,
                                         std::shared_ptr<Routes> routes);

  std::shared_ptr<Shared> shared_;
  std::uint16_t port_;
};

}  // namespace olvane::devbridge
