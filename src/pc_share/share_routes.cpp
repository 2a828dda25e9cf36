/*
 * Holds the fixed table of the share's eight method/path pairs and their handlers, including the
 * ping handler, and finds a handler by an exact match on both strings.
 */
#include "pc_share/share_routes.h"

#include <algorithm>
#include <array>

#include "pc_share/pc_share_status.h"
#include "pc_share/share_browse_routes.h"
#include "pc_share/share_reply.h"
#include "pc_share/share_stream_route.h"
#include "pc_share/share_upload_route.h"

namespace olvane::pc_share {
namespace {

using runtime::Task;

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

Task<Result<void>> ping(RouteContext& context) {
  // The name comes from the running server's info when there is one, else from pc_name().
  const auto info = context.server.server_info_copy();
  // Reports the settings copied for this request, so the phone sees the modes that govern its
  // other calls.
  const nlohmann::json body = {{"includeCloud", context.config.include_cloud},
                               {"pcName", info ? info->pc_name : pc_name()},
                               {"scopeMode", context.config.scope_mode},
                               {"status", "ok"},
                               {"writeEnabled", context.config.write_enabled}};
  co_return co_await send_json(context.connection, 200, body);
}

#pragma GCC diagnostic pop

// Method and path must match exactly: "get" finds nothing, and since the path excludes the query,
// "/pc-api/list?x=1" matches the list route.
constexpr std::array<Route, 8> kRoutes = {{
    {"GET", "/pc-api/ping", ping},
    {"GET", "/pc-api/roots", roots_route},
    {"GET", "/pc-api/list", list_route},
    {"GET", "/pc-api/search", search_route},
    {"GET", "/pc-api/thumb", thumb_route},
    {"GET", "/pc-api/stream", stream_route},
    {"POST", "/pc-api/mkdir", mkdir_route},
    {"POST", "/pc-api/upload", upload_route},
}};

}  // namespace

// A view over the static table, valid for the program's lifetime.
std::span<const Route> share_routes() { return kRoutes; }

const Route* find_route(std::string_view method, std::string_view path) {
  const auto found = std::find_if(kRoutes.begin(), kRoutes.end(), [&](const Route& route) {
    return route.method == method && route.path == path;
  });
  // Points into the static table, so the result never dangles.
  return found == kRoutes.end() ? nullptr : &*found;
}

}  // namespace olvane::pc_share
