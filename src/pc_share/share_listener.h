// The share's listener task: accepts while its server is the running one,
// checking at least every 500 ms, and hands each connection to a task of its
// own. Its connections keep to the `ConnectionLimits` in force at its start,
// in total and per peer address: a newcomer takes the place of the oldest
// connection that has not shown the session token yet, one that has sent
// nothing before one in its handshake or its request, and is closed at the
// accept only when every place is held by connections that did. The paired
// phone's address has places of its own that connections from elsewhere can
// neither take nor evict, whatever they open meanwhile. A failed
// accept (out of descriptors, for instance) pauses, longer while it goes on,
// instead of spinning. The port is released when the task ends.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <memory>

#include "bridge/app_handle.h"
#include "pc_share/pc_share_server.h"
#include "runtime/runtime.h"

namespace olvane::pc_share {

runtime::Task<void> run_pc_share_listener(boost::asio::ip::tcp::acceptor listener,
                                          std::shared_ptr<boost::asio::ssl::context> tls,
                                          PcShareServer server, bridge::AppHandle app,
                                          std::uint64_t generation);

}  // namespace olvane::pc_share
