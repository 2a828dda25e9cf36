// DiskAnalyzer: the folder-size cache (2048 folder totals) and the cancel
// flags of running folder-size scans; both parts are shared with the MCP
// server.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "runtime/guarded.h"
#include "runtime/lru_cache.h"

namespace olvane::disk_analyzer {

inline constexpr std::size_t kFolderSizeCacheSize = 2048;

struct FolderTotals {
  std::uint64_t size = 0;
  std::uint64_t file_count = 0;
  std::uint64_t dir_count = 0;
};

using FolderSizeLru = runtime::LruCache<std::string, FolderTotals>;
using ActiveScans = std::unordered_map<std::string, std::shared_ptr<std::atomic<bool>>>;

struct DiskAnalyzer {
  runtime::SharedLocked<FolderSizeLru> folder_size_cache =
      std::make_shared<runtime::Locked<FolderSizeLru>>(kFolderSizeCacheSize);
  runtime::SharedLocked<ActiveScans> active_scans =
      std::make_shared<runtime::Locked<ActiveScans>>();
};

}  // namespace olvane::disk_analyzer
