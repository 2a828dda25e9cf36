// PcShareStatus: what the window shows of the share, the result of both share
// commands and the payload of "pc-share-status-changed". It never carries the
// session token.
//
// The log and status calls lock one part at a time and never across I/O;
// any thread or task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/app_handle.h"
#include "json/writer.h"
#include "pc_share/pc_share_server.h"

namespace olvane::pc_share {

inline constexpr std::size_t kActivityLogSize = 20;

struct PcShareStatus {
  bool running = false;
  std::string pc_name;
  std::optional<std::string> host;
  std::uint16_t port = kPreferredPort;
  std::optional<std::string> cert_sha256;
  PcShareConfig config;
  std::vector<PcShareLogEntry> recent_logs;  // newest first
};

// The PC's name: COMPUTERNAME, else HOSTNAME, when set and valid UTF-8 (an
// empty value counts), else "Mi-PC-Windows". Read anew at every call.
[[nodiscard]] std::string pc_name();

// A fresh snapshot, one part at a time.
[[nodiscard]] PcShareStatus build_pc_share_status(const PcShareServer& server);

void write_pc_share_config(json::Writer& writer, const PcShareConfig& config);
void write_pc_share_status(json::Writer& writer, const PcShareStatus& status);

// Sends "pc-share-status-changed" with the status.
void emit_pc_share_status(const bridge::AppHandle& app, const PcShareStatus& status);

// Puts a line at the front of the activity log (the oldest past 20 dropped),
// then emits a fresh status.
void log_pc_share(const bridge::AppHandle& app, const PcShareServer& server,
                  std::string_view action, std::string_view detail);

}  // namespace olvane::pc_share
