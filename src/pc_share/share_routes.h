// The share's dispatch table: method and path, compared byte for byte, to the
// route that answers. A route writes exactly one reply on the connection; its
// failure is the text of an I/O error (no reply, or half of one, was written).
#pragma once

#include <span>
#include <string_view>

#include "bridge/app_handle.h"
#include "pc_share/pc_share_server.h"
#include "pc_share/share_connection.h"
#include "pc_share/share_request.h"
#include "platform/result.h"

namespace olvane::pc_share {

// What one request's route works with: the request, the settings copied once
// after the head, the shared state and the connection.
struct RouteContext {
  const PcRequest& request;
  const PcShareConfig& config;
  const PcShareServer& server;
  const bridge::AppHandle& app;
  ShareConnection& connection;
};

using RouteHandler = runtime::Task<Result<void>> (*)(RouteContext& context);

struct Route {
  std::string_view method;
  std::string_view path;
  RouteHandler handler;
};

[[nodiscard]] std::span<const Route> share_routes();

// The route of a method and path, or none.
[[nodiscard]] const Route* find_route(std::string_view method, std::string_view path);

}  // namespace olvane::pc_share
