/*
 * Serves one TLS connection from start to finish. It runs the handshake, reads the head line by
 * line into a HeadBuilder, then checks the token, admission and the enabled setting. It dispatches
 * to the matching route and then closes. Each connection answers at most one request, in line with
 * the "Connection: close" replies.
 */
#include "pc_share/share_session.h"

#include <openssl/crypto.h>

#include "pc_share/share_reply.h"
#include "pc_share/share_routes.h"

namespace olvane::pc_share {
namespace {

using runtime::Task;

enum class HeadOutcome { kRequest, kNoReply };

// Only the request line must be a complete line; any header read other than too-long or failed is
// passed on, so a partial last line reaches header_line.
Task<HeadOutcome> read_head(ShareConnection& connection, HeadBuilder& builder) {
  std::string line;
  auto read = co_await connection.read_line(line);
  if (read != ShareConnection::LineRead::kLine) co_return HeadOutcome::kNoReply;
  if (builder.request_line(line) != HeadBuilder::Step::kMore) co_return HeadOutcome::kNoReply;
  for (;;) {
    line.clear();
    read = co_await connection.read_line(line);
    if (read == ShareConnection::LineRead::kTooLong || read == ShareConnection::LineRead::kFailed)
      co_return HeadOutcome::kNoReply;
    switch (builder.header_line(line)) {
      case HeadBuilder::Step::kMore:
        continue;
      case HeadBuilder::Step::kDone:
        co_return HeadOutcome::kRequest;
      case HeadBuilder::Step::kNoReply:
        co_return HeadOutcome::kNoReply;
    }
  }
}

}  // namespace

// CRYPTO_memcmp's time does not depend on where bytes differ; an empty server token matches
// nothing, so with no server info every request is refused.
bool token_matches(std::string_view server_token, std::string_view presented) {
  return !server_token.empty() && presented.size() == server_token.size() &&
         CRYPTO_memcmp(presented.data(), server_token.data(), server_token.size()) == 0;
}

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

Task<Result<void>> handle_request(ShareConnection& connection, const PcShareServer& server,
                                  const bridge::AppHandle& app) {
  HeadBuilder builder;
  // A malformed or cut-off head ends the connection with no reply.
  if (co_await read_head(connection, builder) != HeadOutcome::kRequest) co_return Result<void>{};
  connection.head_done();
  const PcRequest request = builder.take();

  const auto info = server.server_info_copy();
  const std::string token = info ? info->token : std::string();
  // The token is checked first, so admit() is reached only with a matching token.
  if (!token_matches(token, request.header("x-olvane-token").value_or("")))
    co_return co_await send_error(connection, 403, kTokenRefused);
  // When admission is refused, the connection closes without a reply.
  if (!connection.admit()) co_return Result<void>{};
  // Settings are copied once, so the route sees this copy even if settings change mid-request.
  const PcShareConfig config = server.settings_copy();
  if (!config.enabled) co_return co_await send_error(connection, 403, kShareDisabled);

  const Route* route = find_route(request.method, request.path);
  if (!route) co_return co_await send_error(connection, 404, kRouteNotFound);
  RouteContext context{request, config, server, app, connection};
  // The route's result goes back to serve_connection, which discards it.
  co_return co_await route->handler(context);
}

Task<void> serve_connection(boost::asio::ip::tcp::socket socket, runtime::ConnectionPlace place,
                            std::shared_ptr<boost::asio::ssl::context> tls, PcShareServer server,
                            bridge::AppHandle app) {
  ShareConnection connection(std::move(socket), std::move(place), *tls, *server.limits);
  // A failed handshake returns at once, skipping close().
  if (!co_await connection.handshake()) co_return;
  (void)co_await handle_request(connection, server, app);
  // Runs whether the request succeeded or not, since that result was discarded.
  co_await connection.close();
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
