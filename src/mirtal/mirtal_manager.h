// MirtalManager: the connected phone, its cached manifest and its caches.
// Its parts are shared with the MCP server.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/async_semaphore.h"
#include "runtime/guarded.h"
#include "runtime/lru_cache.h"

namespace olvane::mirtal {

inline constexpr std::size_t kPreviewCacheSize = 24;
inline constexpr std::size_t kThumbnailCacheSize = 192;
inline constexpr std::size_t kThumbnailFetches = 4;

struct MirtalSession;
struct ManifestFile;
struct WirelessDevice;

using Bytes = std::shared_ptr<const std::string>;
using BytesLru = runtime::LruCache<std::string, Bytes>;

struct MirtalManager {
  explicit MirtalManager(const boost::asio::any_io_executor& executor)
      : thumbnail_permits(std::make_shared<runtime::AsyncSemaphore>(executor, kThumbnailFetches)) {}

  runtime::SharedLocked<std::shared_ptr<MirtalSession>> session =
      std::make_shared<runtime::Locked<std::shared_ptr<MirtalSession>>>();
  runtime::SharedRwLocked<std::vector<std::shared_ptr<ManifestFile>>> manifest =
      std::make_shared<runtime::RwLocked<std::vector<std::shared_ptr<ManifestFile>>>>();
  runtime::SharedLocked<std::map<std::string, std::shared_ptr<WirelessDevice>>> wireless_devices =
      std::make_shared<runtime::Locked<std::map<std::string, std::shared_ptr<WirelessDevice>>>>();
  runtime::SharedLocked<BytesLru> preview_cache =
      std::make_shared<runtime::Locked<BytesLru>>(kPreviewCacheSize);
  runtime::SharedLocked<BytesLru> thumbnail_cache =
      std::make_shared<runtime::Locked<BytesLru>>(kThumbnailCacheSize);
  std::shared_ptr<runtime::AsyncSemaphore> thumbnail_permits;
};

}  // namespace olvane::mirtal
