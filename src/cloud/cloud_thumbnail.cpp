// Thumbnails of cloud items from the providers' thumbnail services: cached by
// lower-cased path, at most 8 fetches at a time, kept as the provider sent
// them.
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_manager.h"
#include "cloud/cloud_path.h"
#include "cloud/cloud_preview_requests.h"
#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

// Caps each thumbnail body at 8 MiB through the request's body_limit.
constexpr std::uint64_t kThumbnailLimit = 8ull << 20;

// A null token sends the request with no Authorization header.
net::HttpRequest thumbnail_get(std::string url, const std::string* token) {
  net::HttpRequest request;
  request.url = std::move(url);
  if (token) request.headers = {{"Authorization", "Bearer " + *token}};
  request.body_limit = kThumbnailLimit;
  return request;
}

// Reads the entry, if any, while holding the cache's mutex; the lock is released when the lookup
// returns.
std::optional<CachedBlob> look_up(runtime::Locked<BlobLru>& cache, const std::string& key) {
  std::lock_guard lock(cache.mutex);
  return cache.value.get(key);
}

// The Content-Type as sent when it is visible ASCII and tabs (an empty one
// included), else JPEG.
std::string thumbnail_mime(const net::HttpResponse& reply) {
  const auto type = reply.header("Content-Type");
  if (!type) return "image/jpeg";
  // Any control or non-ASCII byte makes the header fall back, and so does a space. For example,
  // "image/png; q=1" becomes "image/jpeg".
  for (const char c : *type)
    if (c != '\t' && (c < 0x21 || c > 0x7e)) return "image/jpeg";
  return std::string(*type);
}

runtime::Task<net::HttpResult> fetch_drive(const net::HttpClient& http,
                                           const CloudEndpoints& endpoints, std::string url,
                                           const std::string& token) {
  url = drive_thumbnail_size(std::move(url));
  // The token is attached only when thumbnail_gets_bearer accepts this URL for these endpoints.
  const bool bearer = thumbnail_gets_bearer(url, endpoints);
  net::HttpResult reply = co_await http.send(thumbnail_get(url, bearer ? &token : nullptr));
  // A non-success status to the authorized request is tried once more without the token. A request
  // that got no answer is returned as is.
  if (reply && !reply->is_success() && bearer)
    reply = co_await http.send(thumbnail_get(url, nullptr));
  co_return reply;
}

runtime::Task<net::HttpResult> fetch_onedrive(const net::HttpClient& http,
                                              const CloudEndpoints& endpoints,
                                              std::optional<std::string> url, const std::string& id,
                                              const std::string& token) {
  // The listed thumbnail URL, when known, is tried first without a token. Any failure there,
  // transport or status, falls through to the Graph thumbnail for the item id with the bearer
  // token.
  if (url) {
    net::HttpResult listed = co_await http.send(thumbnail_get(std::move(*url), nullptr));
    if (listed && listed->is_success()) co_return listed;
  }
  co_return co_await http.send(thumbnail_get(graph_thumbnail_url(endpoints, id), &token));
}

}  // namespace

runtime::Task<Result<CachedBlob>> CloudManager::fetch_thumbnail(std::string path) const {
  // The key is the whole path lower-cased, so two paths that differ only in case share one cache
  // entry.
  const std::string key = platform::to_lower_full(path);
  if (auto hit = look_up(*thumb_cache, key)) co_return std::move(*hit);
  const std::optional<CloudLocation> location = parse_cloud_path(path);
  if (!location) co_return fail("Ruta cloud inválida");
  // Waits for one of the fetch permits, which is held until this coroutine ends.
  const auto permit = co_await thumb_permits->acquire();
  // Checked again after the wait, because another fetch of the same path may have filled the cache
  // while this one queued.
  if (auto hit = look_up(*thumb_cache, key)) co_return std::move(*hit);
  Result<std::string> token = co_await access_token(location->provider);
  if (!token) co_return tl::unexpected(std::move(token.error()));
  std::optional<std::string> url;
  {
    // The URL comes from the node recorded when the item was listed or found. An unknown node
    // leaves url empty.
    std::shared_lock lock(nodes->mutex);
    const auto found = nodes->value.find({location->provider, location->item_id});
    if (found != nodes->value.end()) url = found->second.thumbnail_url;
  }
  net::HttpResult reply;
  if (location->provider == CloudProvider::kGdrive) {
    // Drive has no fallback URL, so an item that was never recorded as a node gets no thumbnail.
    if (!url) co_return fail("Sin miniatura en Google Drive");
    reply = co_await fetch_drive(*http, *endpoints, std::move(*url), *token);
  } else {
    reply = co_await fetch_onedrive(*http, *endpoints, std::move(url), location->item_id, *token);
  }
  if (!reply) co_return fail(std::move(reply.error()));
  if (!reply->is_success()) co_return fail("Sin miniatura (" + std::to_string(reply->status) + ")");
  // Transport failures, non-success statuses and empty bodies are never cached, so a later call
  // tries the fetch again.
  if (reply->body.empty()) co_return fail("Miniatura vacía");
  CachedBlob blob{thumbnail_mime(*reply),
                  std::make_shared<const std::string>(std::move(reply->body))};
  {
    std::lock_guard lock(thumb_cache->mutex);
    thumb_cache->value.put(key, blob);
  }
  co_return blob;
}

}  // namespace olvane::cloud
