// The MCP server's settings (McpConfig) and what the page last reported about
// itself (McpUiContext). The member initialisers are the start-up values; the
// start-up token is generated when the settings are loaded, so a default
// McpConfig has an empty one. Both are read from command arguments as objects
// or as arrays of their fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/arg_convert.h"

namespace olvane::mcp {

inline constexpr std::uint16_t kDefaultMcpPort = 47891;

struct McpConfig {
  bool enabled = false;
  std::uint16_t port = kDefaultMcpPort;
  bool allow_write = false;
  bool allow_cloud_mobile = false;
  std::string token;  // may be left out of the argument: empty then

  bool operator==(const McpConfig&) const = default;
};

struct McpUiContext {
  std::string active_pane = "left";  // the page sends "left" or "right"
  std::string left_path = "olvane://home";
  std::string right_path = "C:\\";
  bool split_view = false;
  std::vector<std::string> selected_paths;  // the active pane's selection

  bool operator==(const McpUiContext&) const = default;
};

}  // namespace olvane::mcp

namespace olvane::bridge {

template <>
struct ArgRecord<mcp::McpConfig> {
  static Converted<mcp::McpConfig> read(const ArgValue& value);
};

template <>
struct ArgRecord<mcp::McpUiContext> {
  static Converted<mcp::McpUiContext> read(const ArgValue& value);
};

}  // namespace olvane::bridge
