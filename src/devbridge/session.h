// One connection of the loopback bridge: reads requests with bounded sizes and
// deadlines (the first head within a few seconds of the accept, the later ones
// within the idle timeout), refuses unauthorised ones from their header alone (their
// body is never read), hands the rest to handle_request and writes the
// answers, keeping the connection alive while the client asks for it. An
// admitted upgrade on /events turns the connection into an event stream.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <memory>

#include "devbridge/event_stream.h"
#include "devbridge/routes.h"
#include "runtime/connection_gate.h"
#include "runtime/runtime.h"

namespace olvane::devbridge {

inline constexpr std::size_t kHeaderLimit = 16 * 1024;
inline constexpr std::size_t kBodyLimit = 16 * 1024 * 1024;
inline constexpr std::chrono::seconds kIdleTimeout{30};

// Runs until the client closes, the deadline passes, an error ends the
// connection or it loses its place before its first request was admitted.
// The socket's executor must be a strand.
runtime::Task<void> run_session(boost::asio::ip::tcp::socket socket, runtime::ConnectionPlace place,
                                std::shared_ptr<Routes> routes,
                                std::shared_ptr<EventFanout> fanout);

}  // namespace olvane::devbridge
