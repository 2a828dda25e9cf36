#include "cloud/cloud_path.h"
#include "pc_share/path_policy.h"
#include "pc_share/share_browse_routes.h"
#include "pc_share/share_reply.h"
#include "preview/thumbnail_response.h"

namespace olvane::pc_share {
namespace {

// Refusals and failures of the thumbnail route carry no text at all.
PcReply empty_reply(std::uint16_t status) {
  return {status, std::string(reason_phrase(status)), "text/plain", {}, {}};
}

// The rendered answer as the phone gets it: "OK" or "Not Found" whatever the
// status, the image's type or "image/jpeg", none of the scheme's headers.
PcReply thumbnail_reply(preview::HttpAnswer answer) {
  std::string type = "image/jpeg";
  for (const auto& [name, value] : answer.headers)
    if (name == "Content-Type") type = value;
  const auto status = static_cast<std::uint16_t>(answer.status);
  return {status, status == 200 ? "OK" : "Not Found", std::move(type), std::move(answer.body), {}};
}

}  // namespace

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

runtime::Task<Result<void>> thumb_route(RouteContext& context) {
  const std::string path = query_param(context.request.query, "path").value_or("");
  if (cloud::parse_cloud_path(path)) {
    if (!context.config.include_cloud) {
      PcReply refused = empty_reply(403);
      co_return co_await write_response(context.connection, refused);
    }
    auto fetched = co_await context.server.cloud.fetch_thumbnail(path);
    if (!fetched) {
      PcReply missing = empty_reply(404);
      co_return co_await write_response(context.connection, missing);
    }
    PcReply reply{200, "OK", fetched->mime, *fetched->bytes, {}};
    co_return co_await write_response(context.connection, reply);
  }
  const platform::PathMap& drives = context.app.drives();
  const PcShareConfig& config = context.config;
  auto file = co_await runtime::run_blocking(
      [&] { return open_allowed(drives, path, config, platform::OpenKind::kAny); });
  if (!file) {
    PcReply refused = empty_reply(403);
    co_return co_await write_response(context.connection, refused);
  }
  // The permit comes first, so a flood of requests waits here as tasks and
  // never holds more render threads than the thumbnail scheme's bound.
  auto permit = co_await context.server.thumbnail_permits->acquire();
  preview::ThumbnailCache& cache = *context.server.thumbnails;
  // Made of the file that was opened and checked, never of the path again.
  preview::HttpAnswer answer = co_await runtime::run_blocking(
      [&] { return preview::build_open_file_thumbnail(drives, file->fd.get(), file->path, cache); },
      runtime::Lane::kRendering);
  permit.release();
  PcReply reply = thumbnail_reply(std::move(answer));
  co_return co_await write_response(context.connection, reply);
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
