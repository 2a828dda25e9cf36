// McpServer: handles to the search, cloud, phone, disk-analysis and operation
// parts it serves from, and its own parts: the application handle (set by the
// setup hook), the settings, the page's UI context, the activity log (last 30
// tool calls), the running flag and the server control (the stop of the
// running server task). Copies share every part.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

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

// One tools/call, as the activity log keeps it.
struct McpLogEntry {
  std::int64_t timestamp_ms = 0;  // Unix milliseconds when stored
  std::string tool;
  std::string detail;
  std::uint64_t elapsed_ms = 0;
  bool ok = false;
};

// Starting and stopping the server task. Each start and each stop takes a
// new generation; a server task changes the running flag only while its own
// generation is the current one, so a task that was stopped can never
// overwrite the flag of the task that replaced it. All server tasks run on one
// strand, so a stopped task's listener is closed before the next one binds.
struct ServerControl {
  std::function<void()> stop;  // signals the task started last; empty after a stop
  std::uint64_t generation = 0;
  std::optional<boost::asio::strand<boost::asio::any_io_executor>> strand;
};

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
  runtime::SharedRwLocked<std::deque<McpLogEntry>> activity_log =
      std::make_shared<runtime::RwLocked<std::deque<McpLogEntry>>>();
  // Read without a lock; written under the control's lock (see ServerControl).
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  runtime::SharedLocked<ServerControl> control = std::make_shared<runtime::Locked<ServerControl>>();

  // Copies taken under the read locks.
  [[nodiscard]] McpConfig settings_copy() const;
  [[nodiscard]] McpUiContext ui_context_copy() const;
  [[nodiscard]] std::optional<bridge::AppHandle> app() const;
};

}  // namespace olvane::mcp
