// McpStatus: what the MCP panel shows, the payload of "mcp-status-changed"
// and the body of GET /health. It carries the token, so it is never logged.
//
// `mcp_status` is built fresh on every call and reads the outside client's
// configuration file (blocks briefly). Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/writer.h"
#include "mcp/mcp_server.h"
#include "platform/path_map.h"

namespace olvane::mcp {

struct McpStatus {
  bool running = false;
  std::string endpoint_url;
  std::string config_file_path;  // Windows form; empty without a home folder
  bool registered_in_antigravity = false;
  McpConfig config;
  std::uint64_t tool_count = 0;
  std::vector<McpLogEntry> recent_logs;  // newest first
};

// "http://127.0.0.1:<port>/mcp".
[[nodiscard]] std::string mcp_endpoint_url(std::uint16_t port);

[[nodiscard]] McpStatus mcp_status(const McpServer& server, const platform::PathMap& drives);

void write_mcp_config(olvane::json::Writer& writer, const McpConfig& config);
void write_mcp_log_entry(olvane::json::Writer& writer, const McpLogEntry& entry);
void write_mcp_status(olvane::json::Writer& writer, const McpStatus& status);
[[nodiscard]] std::string mcp_status_json(const McpStatus& status);

// Sends "mcp-status-changed" with a fresh status; nothing before the setup
// hook has stored the application handle.
void emit_mcp_status(const McpServer& server);

// Puts one tools/call at the front of the activity log (dropping the oldest
// past 30 entries), then emits the status.
void push_mcp_log(const McpServer& server, std::string tool, std::string detail,
                  std::uint64_t elapsed_ms, bool ok);

}  // namespace olvane::mcp
