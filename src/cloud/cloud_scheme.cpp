/*
 * Answers the olvane-cloud scheme. Each request becomes a detached task. Addresses containing
 * "/thumb?" go to fetch_thumbnail, and all others go to the in-memory cache that preview_file
 * fills. A found blob becomes a 200 answer, and a thrown std::exception becomes 500.
 */
#include "cloud/cloud_scheme.h"

#include <exception>
#include <mutex>

#include "net/http_types.h"

namespace olvane::cloud {

std::optional<CachedBlob> CloudManager::serve_ram_key(std::string_view key) const {
  // Each lookup holds the cache's mutex, and the blob is returned by value, so the lock ends
  // before the answer is built.
  std::lock_guard lock(ram_cache->mutex);
  return ram_cache->value.get(std::string(key));
}

preview::HttpAnswer CloudManager::serve_ram_preview(std::string_view uri) const {
  const std::optional<std::string> key = preview::query_param(uri, "key");
  if (!key) return preview::bare_status(400);
  const std::optional<CachedBlob> found = serve_ram_key(*key);
  if (!found) return preview::bare_status(404);
  return cloud_blob_answer(*found);
}

preview::HttpAnswer cloud_blob_answer(const CachedBlob& blob) {
  const bool sendable = net::is_valid_header_value(blob.mime);
  return {200,
          {{"Content-Type", sendable ? blob.mime : "application/octet-stream"},
           {"Cache-Control", "no-store"},
           {"Access-Control-Allow-Origin", "*"}},
          *blob.bytes,
          nullptr};
}

runtime::Task<preview::HttpAnswer> serve_cloud_scheme(CloudManager manager, std::string target) {
  // Any target without "/thumb?" goes to the RAM cache, which answers 400 when it carries no key
  // and 404 for an unknown key.
  if (target.find("/thumb?") == std::string::npos) co_return manager.serve_ram_preview(target);
  const std::optional<std::string> path = preview::path_query_param(target);
  if (!path) co_return preview::bare_status(400);
  const Result<CachedBlob> thumbnail = co_await manager.fetch_thumbnail(*path);
  // Every thumbnail failure is answered as 404, and its message is dropped.
  if (!thumbnail) co_return preview::bare_status(404);
  co_return cloud_blob_answer(*thumbnail);
}

void register_cloud_scheme(bridge::SchemeResponders& responders, runtime::Runtime& runtime,
                           const CloudManager& manager) {
  // The manager is captured by value and passed by value again into each task, so a task keeps
  // what it needs after the responder returns. runtime is captured by reference, which is why it
  // must outlive the responders.
  responders.set("olvane-cloud", [&runtime, manager](bridge::SchemeRequest request,
                                                     bridge::SchemeRespond respond) {
    runtime::spawn_detached(
        runtime.executor(),
        [](CloudManager manager, std::string target,
           bridge::SchemeRespond respond) -> runtime::Task<void> {
          preview::HttpAnswer answer;
          try {
            answer = co_await serve_cloud_scheme(manager, std::move(target));
          } catch (const std::exception&) {
            answer = preview::bare_status(500);
          }
          respond({answer.status, std::move(answer.headers), std::move(answer.body), std::nullopt});
        }(manager, std::move(request.target), std::move(respond)));
  });
}

}  // namespace olvane::cloud
