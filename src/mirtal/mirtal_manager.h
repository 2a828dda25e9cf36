// MirtalManager: the phone companion's managed state. Seven parts, each
// behind its own lock (the HTTP client needs none), plus the PC share hooks
// the app wiring fills at start-up. The MCP server holds handles to the very
// same parts.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "mirtal/device_records.h"
#include "mirtal/manifest.h"
#include "mirtal/mirtal_session.h"
#include "mirtal/pc_share_hooks.h"
#include "mirtal/phone_client.h"
#include "runtime/async_semaphore.h"
#include "runtime/guarded.h"
#include "runtime/lru_cache.h"

namespace olvane::mirtal {

inline constexpr std::size_t kPreviewCacheSize = 24;
inline constexpr std::size_t kThumbnailCacheSize = 192;
inline constexpr std::size_t kThumbnailFetches = 4;

using Bytes = std::shared_ptr<const std::string>;
using BytesLru = runtime::LruCache<std::string, Bytes>;
// One in-memory preview: the Content-Type it is served with and the bytes.
struct RamPreview {
  std::string mime;
  Bytes bytes;
};
using RamPreviewLru = runtime::LruCache<std::string, RamPreview>;
// Keyed by the announcing address text, in byte order.
using DeviceMap = std::map<std::string, WirelessDevice>;

struct MirtalManager {
  explicit MirtalManager(const boost::asio::any_io_executor& executor)
      : http(make_phone_http_client(executor)),
        thumb_permits(std::make_shared<runtime::AsyncSemaphore>(executor, kThumbnailFetches)) {}

  std::shared_ptr<net::HttpClient> http;
  runtime::SharedRwLocked<std::optional<MirtalSession>> session =
      std::make_shared<runtime::RwLocked<std::optional<MirtalSession>>>();
  runtime::SharedRwLocked<ManifestSnapshot> manifest =
      std::make_shared<runtime::RwLocked<ManifestSnapshot>>(make_manifest({}));
  runtime::SharedRwLocked<DeviceMap> devices = std::make_shared<runtime::RwLocked<DeviceMap>>();
  // In-memory previews, by key (the stream URL's "key").
  runtime::SharedLocked<RamPreviewLru> ram_cache =
      std::make_shared<runtime::Locked<RamPreviewLru>>(kPreviewCacheSize);
  // JPEG thumbnails, by manifest id.
  runtime::SharedLocked<BytesLru> thumb_cache =
      std::make_shared<runtime::Locked<BytesLru>>(kThumbnailCacheSize);
  std::shared_ptr<runtime::AsyncSemaphore> thumb_permits;

  // Filled once by the app wiring before anything runs.
  std::shared_ptr<PcShareHooks> pc_share_hooks = std::make_shared<PcShareHooks>();
};

}  // namespace olvane::mirtal
