// One connection of the share: the TLS handshake, one request head read with
// its bounds, the token and enabled checks, the route, one reply, and the
// close. Nothing is logged for a connection that fails.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <memory>
#include <string_view>

#include "bridge/app_handle.h"
#include "pc_share/pc_share_server.h"
#include "pc_share/share_connection.h"
#include "platform/result.h"

namespace olvane::pc_share {

inline constexpr std::string_view kTokenRefused = "Token de sesión PC inválido o expirado";
inline constexpr std::string_view kShareDisabled =
    "El acceso a esta PC fue desactivado desde Olvane";
inline constexpr std::string_view kRouteNotFound = "Ruta PC no encontrada";

// The presented token equals the server's, compared in constant time; an
// empty server token matches nothing.
[[nodiscard]] bool token_matches(std::string_view server_token, std::string_view presented);

// Reads one request on an established connection and answers it; the
// failure is the text of an I/O error.
runtime::Task<Result<void>> handle_request(ShareConnection& connection, const PcShareServer& server,
                                           const bridge::AppHandle& app);

// The task of one accepted connection; holds its place among the open ones
// until it ends, and keeps it for good once its request shows the token.
runtime::Task<void> serve_connection(boost::asio::ip::tcp::socket socket,
                                     runtime::ConnectionPlace place,
                                     std::shared_ptr<boost::asio::ssl::context> tls,
                                     PcShareServer server, bridge::AppHandle app);

}  // namespace olvane::pc_share
