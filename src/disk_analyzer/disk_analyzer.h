// DiskAnalyzer: the folder-size cache (2048 folder totals) and the cancel
// flags of running folder-size scans; both parts are shared with the MCP
// server. Each part has its own lock, held for one lookup, store or removal.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
  friend bool operator==(const FolderTotals&, const FolderTotals&) = default;
};

// A folder's path lower-cased with full Unicode rules, and the folder's own
// last-write time in Unix milliseconds (0 when unreadable or before 1970).
struct FolderSizeKey {
  std::string lower_path;
  std::int64_t modified_ms = 0;
  friend bool operator==(const FolderSizeKey&, const FolderSizeKey&) = default;
};

struct FolderSizeKeyHash {
  std::size_t operator()(const FolderSizeKey& key) const {
    return std::hash<std::string>{}(key.lower_path) ^
           (std::hash<std::int64_t>{}(key.modified_ms) * 0x9e3779b97f4a7c15ULL);
  }
};

using FolderSizeLru = runtime::LruCache<FolderSizeKey, FolderTotals, FolderSizeKeyHash>;
using CancelFlag = std::shared_ptr<std::atomic<bool>>;
using ActiveScans = std::unordered_map<std::string, CancelFlag>;

struct DiskAnalyzer {
  runtime::SharedLocked<FolderSizeLru> folder_size_cache =
      std::make_shared<runtime::Locked<FolderSizeLru>>(kFolderSizeCacheSize);
  runtime::SharedLocked<ActiveScans> active_scans =
      std::make_shared<runtime::Locked<ActiveScans>>();
};

}  // namespace olvane::disk_analyzer
