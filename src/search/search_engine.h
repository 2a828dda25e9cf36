// SearchEngine: the file-name index and its status. Its four parts are shared
// with the PC share and MCP servers. No operation holds the index and status
// locks at the same time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/guarded.h"

namespace olvane::search {

struct FileIndex;
struct IndexState;

struct SearchEngine {
  std::shared_ptr<runtime::RwLocked<std::shared_ptr<FileIndex>>> index =
      std::make_shared<runtime::RwLocked<std::shared_ptr<FileIndex>>>();
  std::shared_ptr<runtime::RwLocked<std::shared_ptr<IndexState>>> status =
      std::make_shared<runtime::RwLocked<std::shared_ptr<IndexState>>>();
  std::shared_ptr<std::atomic<bool>> indexing = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint64_t>> last_used_ms =
      std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace olvane::search
