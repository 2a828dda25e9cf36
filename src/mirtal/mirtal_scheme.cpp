/*
 * Answers olvane-mirtal requests from the manager's caches. register_mirtal_scheme spawns
 * answer_request for each request. That routes through serve_mirtal_scheme either to
 * serve_thumbnail or to serve_ram, turns any exception into 404, and calls respond exactly once. A
 * thumbnail goes through a cache lookup, then the manifest size check, a permit, a second lookup,
 * the download and decode, and finally the cache store.
 */
#include "mirtal/mirtal_scheme.h"

#include <exception>
#include <mutex>
#include <optional>

#include "mirtal/phone_api.h"
#include "mirtal/phone_thumbnail.h"

namespace olvane::mirtal {
namespace {

using preview::bare_status;
using preview::HttpAnswer;

// 200 with the content type, no-store caching and open CORS.
HttpAnswer served(std::string mime, const std::string& bytes) {
  return HttpAnswer{200,
                    {{"Content-Type", std::move(mime)},
                     {"Cache-Control", "no-store"},
                     {"Access-Control-Allow-Origin", "*"}},
                    bytes,
                    nullptr};
}

// The cache lock is held only for this lookup.
std::optional<Bytes> cached_thumbnail(const MirtalManager& manager, const std::string& id) {
  std::lock_guard lock(manager.thumb_cache->mutex);
  return manager.thumb_cache->value.get(id);
}

// The thumbnail made from the phone's file, or none.
runtime::Task<std::optional<std::string>> fetch_and_make(const MirtalManager& manager,
                                                         const std::string& id) {
  // The download is capped at the largest size a thumbnail source may have.
  auto download = co_await download_phone_file_to_memory(manager, id, kThumbnailSourceMax);
  if (!download) co_return std::nullopt;
  const std::string& bytes = download->bytes;
  // The initial failure only holds the place until the decode result is assigned.
  Result<std::string> jpeg = fail("");
  try {
    // Decoding runs on the rendering lane of the blocking pool; an exception from it becomes none.
    jpeg = co_await runtime::run_blocking([&] { return make_phone_thumbnail(bytes); },
                                          runtime::Lane::kRendering);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
  if (!jpeg) co_return std::nullopt;
  co_return std::move(*jpeg);
}

runtime::Task<HttpAnswer> serve_thumbnail(MirtalManager manager, std::string_view uri) {
  const auto path = preview::query_param(uri, "path");
  // A missing path parameter gives 400, an unparsable id 404.
  if (!path) co_return bare_status(400);
  const auto id = parse_phone_file_id(*path);
  if (!id) co_return bare_status(404);
  if (const auto hit = cached_thumbnail(manager, *id)) co_return served("image/jpeg", **hit);
  const auto file = find_manifest_file(manager, *id);
  // Size limits come from the manifest and are checked before a permit is taken, so unfit files
  // never wait.
  if (!file || file->size_bytes < kThumbnailSourceMin || file->size_bytes > kThumbnailSourceMax)
    co_return bare_status(404);

  // The permit is held in permit for the rest of this call.
  const auto permit = co_await manager.thumb_permits->acquire();
  // Another request may have made it while this one waited.
  if (const auto hit = cached_thumbnail(manager, *id)) co_return served("image/jpeg", **hit);
  auto jpeg = co_await fetch_and_make(manager, *id);
  if (!jpeg) co_return bare_status(404);
  // Shared, so the cache and this answer use one buffer.
  auto stored = std::make_shared<const std::string>(std::move(*jpeg));
  {
    std::lock_guard lock(manager.thumb_cache->mutex);
    manager.thumb_cache->value.put(*id, stored);
  }
  co_return served("image/jpeg", *stored);
}

// Never waits for a permit; an unknown key gives 404.
HttpAnswer serve_ram(const MirtalManager& manager, std::string_view uri) {
  const auto key = preview::query_param(uri, "key");
  if (!key) return bare_status(400);
  std::optional<RamPreview> entry;
  {
    std::lock_guard lock(manager.ram_cache->mutex);
    entry = manager.ram_cache->value.get(*key);
  }
  if (!entry) return bare_status(404);
  return served(std::move(entry->mime), *entry->bytes);
}

bridge::SchemeResponse to_response(HttpAnswer answer) {
  return bridge::SchemeResponse{answer.status, std::move(answer.headers), std::move(answer.body),
                                std::nullopt};
}

runtime::Task<void> answer_request(MirtalManager manager, std::string uri,
                                   bridge::SchemeRespond respond) {
  // Starts as 404, so an exception from serving still leaves something to respond with.
  HttpAnswer answer = bare_status(404);
  try {
    answer = co_await serve_mirtal_scheme(std::move(manager), std::move(uri));
  } catch (const std::exception&) {
  }
  respond(to_response(std::move(answer)));
}

}  // namespace

runtime::Task<HttpAnswer> serve_mirtal_scheme(MirtalManager manager, std::string uri) {
  // The substring may sit anywhere in the address.
  if (uri.find("/thumb?") != std::string::npos)
    co_return co_await serve_thumbnail(std::move(manager), uri);
  co_return serve_ram(manager, uri);
}

void register_mirtal_scheme(bridge::SchemeResponders& responders, runtime::Runtime& runtime,
                            const MirtalManager& manager) {
  // manager is captured by value and runtime by reference, which is why runtime must outlive
  // responders.
  responders.set("olvane-mirtal", [&runtime, manager](bridge::SchemeRequest request,
                                                      bridge::SchemeRespond respond) {
    runtime::spawn_detached(runtime.executor(),
                            answer_request(manager, std::move(request.target), std::move(respond)));
  });
}

}  // namespace olvane::mirtal
