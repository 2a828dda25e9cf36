// CloudManager: the cloud accounts and their caches. Its parts are shared with
// the PC share and MCP servers; each lock is held for one lookup, store or copy
// only, never across a request.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "cloud/cloud_provider.h"
#include "runtime/async_semaphore.h"
#include "runtime/guarded.h"
#include "runtime/lru_cache.h"

namespace olvane::cloud {

inline constexpr std::size_t kRamCacheSize = 24;
inline constexpr std::size_t kThumbCacheSize = 320;
inline constexpr std::size_t kThumbFetches = 8;

struct CloudSession;
struct CloudNode;

using Bytes = std::shared_ptr<const std::string>;
using SessionMap = std::map<CloudProvider, std::shared_ptr<CloudSession>>;
using NodeMap = std::map<std::pair<CloudProvider, std::string>, std::shared_ptr<CloudNode>>;
using BytesLru = runtime::LruCache<std::string, Bytes>;

struct CloudManager {
  explicit CloudManager(const boost::asio::any_io_executor& executor)
      : thumb_permits(std::make_shared<runtime::AsyncSemaphore>(executor, kThumbFetches)) {}

  runtime::SharedRwLocked<SessionMap> sessions = std::make_shared<runtime::RwLocked<SessionMap>>();
  runtime::SharedRwLocked<NodeMap> nodes = std::make_shared<runtime::RwLocked<NodeMap>>();
  runtime::SharedLocked<BytesLru> ram_cache =
      std::make_shared<runtime::Locked<BytesLru>>(kRamCacheSize);
  runtime::SharedLocked<BytesLru> thumb_cache =
      std::make_shared<runtime::Locked<BytesLru>>(kThumbCacheSize);
  std::shared_ptr<runtime::AsyncSemaphore> thumb_permits;
};

}  // namespace olvane::cloud
