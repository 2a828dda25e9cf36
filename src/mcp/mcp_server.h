// McpServer: handles to the search, cloud, phone, disk-analysis and operation
// parts it serves from, and its own parts: the application handle (set by the
// setup hook), the settings, the page's UI context, the activity log (last 30
// tool calls), the running flag and the shutdown holder.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "bridge/app_handle.h"
#include "cloud/cloud_manager.h"
#include "disk_analyzer/disk_analyzer.h"
#include "mcp/mcp_config.h"
#include "mirtal/mirtal_manager.h"
#include "operations/operation_manager.h"
#include "runtime/guarded.h"
#include "search/search_engine.h"

namespace olvane::mcp {

inline constexpr std::size_t kActivityLogSize = 30;

struct McpLogEntry;

struct McpServer {
  McpServer(search::SearchEngine search, cloud::CloudManager cloud, mirtal::MirtalManager mirtal,
            disk_analyzer::DiskAnalyzer analyzer, operations::OperationManager ops,
            McpConfig config)
      : search(std::move(search)),
        cloud(std::move(cloud)),
        mirtal(std::move(mirtal)),
        analyzer(std::move(analyzer)),
        ops(std::move(ops)),
        settings(std::make_shared<runtime::RwLocked<McpConfig>>(std::move(config))) {}

  search::SearchEngine search;
  cloud::CloudManager cloud;
  mirtal::MirtalManager mirtal;
  disk_analyzer::DiskAnalyzer analyzer;
  operations::OperationManager ops;

  runtime::SharedRwLocked<std::optional<bridge::AppHandle>> app_handle =
      std::make_shared<runtime::RwLocked<std::optional<bridge::AppHandle>>>();
  runtime::SharedRwLocked<McpConfig> settings;
  runtime::SharedRwLocked<McpUiContext> ui_context =
      std::make_shared<runtime::RwLocked<McpUiContext>>();
  runtime::SharedLocked<std::deque<std::shared_ptr<McpLogEntry>>> activity_log =
      std::make_shared<runtime::Locked<std::deque<std::shared_ptr<McpLogEntry>>>>();
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  runtime::SharedLocked<std::function<void()>> shutdown =
      std::make_shared<runtime::Locked<std::function<void()>>>();
};

}  // namespace olvane::mcp
