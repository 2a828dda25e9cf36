// PcShareServer: the share settings, the running server's details, its
// activity log and flags, with handles to the thumbnail cache, the search
// engine and the cloud manager parts it serves from.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

#include "cloud/cloud_manager.h"
#include "pc_share/pc_share_config.h"
#include "preview/thumbnail_cache.h"
#include "runtime/guarded.h"
#include "search/search_engine.h"

namespace olvane::pc_share {

struct PcShareServerInfo;
struct PcShareLogEntry;

struct PcShareServer {
  PcShareServer(std::shared_ptr<preview::ThumbnailCache> thumbnails, search::SearchEngine search,
                cloud::CloudManager cloud)
      : thumbnails(std::move(thumbnails)), search(std::move(search)), cloud(std::move(cloud)) {}

  runtime::SharedLocked<PcShareConfig> settings =
      std::make_shared<runtime::Locked<PcShareConfig>>();
  runtime::SharedLocked<std::shared_ptr<PcShareServerInfo>> server_info =
      std::make_shared<runtime::Locked<std::shared_ptr<PcShareServerInfo>>>();
  runtime::SharedLocked<std::deque<std::shared_ptr<PcShareLogEntry>>> activity_log =
      std::make_shared<runtime::Locked<std::deque<std::shared_ptr<PcShareLogEntry>>>>();
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint64_t>> stop_generation =
      std::make_shared<std::atomic<std::uint64_t>>(0);

  std::shared_ptr<preview::ThumbnailCache> thumbnails;
  search::SearchEngine search;
  cloud::CloudManager cloud;
};

}  // namespace olvane::pc_share
