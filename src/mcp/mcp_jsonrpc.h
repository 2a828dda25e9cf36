// The JSON-RPC side of the MCP endpoint: one message in, one reply or nothing
// out. Six methods (initialize, ping, tools/list, tools/call, resources/list,
// resources/read); every object comes out with its members sorted by name.
// A tools/call leaves one entry in the activity log and emits the status.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "fs/system_info.h"
#include "mcp/mcp_config.h"
#include "mcp/mcp_server.h"
#include "runtime/runtime.h"

namespace olvane::mcp {

// The reply to `message`, or nothing for a notification or a message without
// an id. Runs on the connection's task; suspends while a tool runs.
runtime::Task<std::optional<nlohmann::json>> handle_jsonrpc(McpServer server,
                                                            nlohmann::json message);

[[nodiscard]] nlohmann::json ui_context_to_json(const McpUiContext& context);
[[nodiscard]] nlohmann::json system_info_to_json(const fs::SystemInfo& info);

// What the activity log says about a call that succeeded: its string
// argument "path", else query="<query>", else "root", else "action", else "OK".
[[nodiscard]] std::string tool_call_detail(const nlohmann::json& arguments);

// `value` as text indented by two spaces; bytes that are not UTF-8 become
// U+FFFD.
[[nodiscard]] std::string indented_json(const nlohmann::json& value);

}  // namespace olvane::mcp
