/*
 * Builds status snapshots from the share's shared state, writes them and the config as JSON, and
 * keeps the activity log. Each part is copied under its own lock, one after another, so a snapshot
 * can mix parts taken at slightly different moments. log_pc_share adds a line under the log's
 * write lock, releases it, and only then builds and emits a fresh status.
 */
#include "pc_share/pc_share_status.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "platform/environment.h"
#include "platform/utf8.h"

namespace olvane::pc_share {

PcShareConfig PcShareServer::settings_copy() const {
  // The shared lock lets many readers copy at once; the copy is returned, so no lock is held after
  // the call.
  std::shared_lock lock(settings->mutex);
  return settings->value;
}

std::optional<PcShareServerInfo> PcShareServer::server_info_copy() const {
  std::shared_lock lock(server_info->mutex);
  return server_info->value;
}

std::optional<boost::asio::ip::address> PcShareServer::phone_address_copy() const {
  // The phone address is under a plain mutex, so this read is exclusive.
  std::lock_guard lock(phone_address->mutex);
  return phone_address->value;
}

std::string pc_name() {
  // COMPUTERNAME is tried first; an unset or invalid UTF-8 value falls through to HOSTNAME.
  for (const char* name : {"COMPUTERNAME", "HOSTNAME"}) {
    const auto value = platform::environment_variable(name);
    if (value && platform::is_valid_utf8(*value)) return *value;
  }
  return "Mi-PC-Windows";
}

PcShareStatus build_pc_share_status(const PcShareServer& server) {
  PcShareStatus status;
  status.config = server.settings_copy();
  {
    std::shared_lock lock(server.activity_log->mutex);
    const auto& log = server.activity_log->value;
    status.recent_logs.assign(log.begin(), log.end());
  }
  std::optional<PcShareServerInfo> info = server.server_info_copy();
  // With no server info, running stays false and host, port and cert_sha256 keep their defaults,
  // with port at kPreferredPort.
  if (info) {
    status.running = server.running->load();
    status.pc_name = std::move(info->pc_name);
    status.host = std::move(info->host);
    status.port = info->port;
    status.cert_sha256 = std::move(info->cert_sha256);
  } else {
    status.pc_name = pc_name();
  }
  return status;
}

void write_pc_share_config(json::Writer& writer, const PcShareConfig& config) {
  writer.begin_object();
  writer.key("enabled").boolean(config.enabled);
  writer.key("write_enabled").boolean(config.write_enabled);
  writer.key("scope_mode").string(config.scope_mode);
  writer.key("allowed_folders").string_list(config.allowed_folders);
  writer.key("include_cloud").boolean(config.include_cloud);
  writer.end_object();
}

void write_pc_share_status(json::Writer& writer, const PcShareStatus& status) {
  writer.begin_object();
  writer.key("running").boolean(status.running);
  writer.key("pc_name").string(status.pc_name);
  writer.key("host").optional_string(status.host);
  writer.key("port").u64(status.port);
  writer.key("cert_sha256").optional_string(status.cert_sha256);
  writer.key("config");
  write_pc_share_config(writer, status.config);
  writer.key("recent_logs").begin_array();
  for (const PcShareLogEntry& entry : status.recent_logs) {
    writer.begin_object();
    writer.key("timestamp_ms").i64(entry.timestamp_ms);
    writer.key("action").string(entry.action);
    writer.key("detail").string(entry.detail);
    writer.end_object();
  }
  writer.end_array();
  writer.end_object();
}

void emit_pc_share_status(const bridge::AppHandle& app, const PcShareStatus& status) {
  json::Writer writer;
  write_pc_share_status(writer, status);
  app.emit(bridge::event_name::kPcShareStatusChanged, writer.take());
}

void log_pc_share(const bridge::AppHandle& app, const PcShareServer& server,
                  std::string_view action, std::string_view detail) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  {
    std::unique_lock lock(server.activity_log->mutex);
    auto& log = server.activity_log->value;
    // A full log of 20 drops its oldest line from the back before the new line goes to the front,
    // so it never holds more than 20.
    if (log.size() >= kActivityLogSize) log.pop_back();
    // A clock set before the epoch is clamped to 0.
    log.push_front(PcShareLogEntry{std::max<std::int64_t>(now_ms, 0), std::string(action),
                                   std::string(detail)});
  }
  // This must come after the block: build_pc_share_status takes a shared lock on the same log
  // mutex.
  emit_pc_share_status(app, build_pc_share_status(server));
}

}  // namespace olvane::pc_share
