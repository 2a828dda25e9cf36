/*
 * Implements McpServer's locked copies and builds, serializes and emits the MCP status. mcp_status
 * takes a snapshot of the server's shared parts and of the outside client's configuration file.
 * The write functions turn it into JSON with keys in the struct's field order, and push_mcp_log
 * records one call before emitting the refreshed status through the application handle.
 */
#include "mcp/mcp_status.h"

#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "bridge/events.h"
#include "mcp/mcp_registration.h"
#include "mcp/mcp_tools.h"
#include "platform/utf8.h"

namespace olvane::mcp {

McpConfig McpServer::settings_copy() const {
  // The shared lock lets readers run together; the value is copied before the lock is released.
  std::shared_lock lock(settings->mutex);
  return settings->value;
}

McpUiContext McpServer::ui_context_copy() const {
  std::shared_lock lock(ui_context->mutex);
  return ui_context->value;
}

std::optional<bridge::AppHandle> McpServer::app() const {
  std::shared_lock lock(app_handle->mutex);
  return app_handle->value;
}

std::string mcp_endpoint_url(std::uint16_t port) {
  return "http://127.0.0.1:" + std::to_string(port) + "/mcp";
}

McpStatus mcp_status(const McpServer& server, const platform::PathMap& drives) {
  McpStatus status;
  status.config = server.settings_copy();
  status.endpoint_url = mcp_endpoint_url(status.config.port);
  if (const auto path = antigravity_config_path()) {
    // When the path has no Windows form, the path as found is shown instead, passed through
    // sanitize_utf8 either way.
    status.config_file_path = platform::sanitize_utf8(drives.to_windows(*path).value_or(*path));
    status.registered_in_antigravity =
        is_registered_in_antigravity(*path, status.endpoint_url, status.config.token);
  }
  status.running = server.running->load();
  status.tool_count = kToolCount;
  // This lock lasts until the function returns, but only the copy of the log entries runs under
  // it.
  std::shared_lock lock(server.activity_log->mutex);
  status.recent_logs.assign(server.activity_log->value.begin(), server.activity_log->value.end());
  return status;
}

void write_mcp_config(olvane::json::Writer& writer, const McpConfig& config) {
  writer.begin_object();
  writer.key("enabled").boolean(config.enabled);
  writer.key("port").u64(config.port);
  writer.key("allow_write").boolean(config.allow_write);
  writer.key("allow_cloud_mobile").boolean(config.allow_cloud_mobile);
  writer.key("token").string(config.token);
  writer.end_object();
}

void write_mcp_log_entry(olvane::json::Writer& writer, const McpLogEntry& entry) {
  writer.begin_object();
  writer.key("timestamp_ms").i64(entry.timestamp_ms);
  writer.key("tool").string(entry.tool);
  writer.key("detail").string(entry.detail);
  writer.key("elapsed_ms").u64(entry.elapsed_ms);
  writer.key("ok").boolean(entry.ok);
  writer.end_object();
}

void write_mcp_status(olvane::json::Writer& writer, const McpStatus& status) {
  writer.begin_object();
  writer.key("running").boolean(status.running);
  writer.key("endpoint_url").string(status.endpoint_url);
  writer.key("config_file_path").string(status.config_file_path);
  writer.key("registered_in_antigravity").boolean(status.registered_in_antigravity);
  writer.key("config");
  write_mcp_config(writer, status.config);
  writer.key("tool_count").u64(status.tool_count);
  writer.key("recent_logs").begin_array();
  for (const auto& entry : status.recent_logs) write_mcp_log_entry(writer, entry);
  writer.end_array();
  writer.end_object();
}

std::string mcp_status_json(const McpStatus& status) {
  olvane::json::Writer writer;
  write_mcp_status(writer, status);
  return writer.take();
}

void emit_mcp_status(const McpServer& server) {
  // The handle's lock is held through the whole status build, so a writer of the handle waits
  // until the emit is done; mcp_status must not lock app_handle again on this thread.
  std::shared_lock lock(server.app_handle->mutex);
  const auto& app = server.app_handle->value;
  if (!app) return;
  app->emit(bridge::event_name::kMcpStatusChanged,
            mcp_status_json(mcp_status(server, app->drives())));
}

void push_mcp_log(const McpServer& server, std::string tool, std::string detail,
                  std::uint64_t elapsed_ms, bool ok) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  {
    std::unique_lock lock(server.activity_log->mutex);
    auto& log = server.activity_log->value;
    // Room is made first, so the deque never exceeds 30: with 30 entries the oldest, at the back,
    // goes and the new one enters at the front.
    if (log.size() >= kActivityLogSize) log.pop_back();
    // A clock reading before the Unix epoch gives a negative count, which is stored as 0.
    log.push_front(McpLogEntry{std::max<std::int64_t>(now_ms, 0), std::move(tool),
                               std::move(detail), elapsed_ms, ok});
  }
  // Runs after the unique lock is released, because mcp_status takes the activity log's shared
  // lock and this thread would otherwise block on itself.
  emit_mcp_status(server);
}

}  // namespace olvane::mcp
