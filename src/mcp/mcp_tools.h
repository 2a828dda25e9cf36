// The 14 tools the MCP server offers: their descriptors for tools/list (name,
// Spanish description, argument schema) and the call of one of them.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <tl/expected.hpp>

#include "mcp/mcp_server.h"
#include "runtime/runtime.h"

namespace olvane::mcp {

inline constexpr std::size_t kToolCount = 14;

// The descriptors in catalogue order, built anew on every call.
[[nodiscard]] nlohmann::json tool_definitions();

// Runs the tool `name` with `arguments`: its result, or the error text the
// client reads. Until the tools are wired, a known tool answers
// "No disponible todavía: <name>".
runtime::Task<tl::expected<nlohmann::json, std::string>> call_tool(std::string name,
                                                                   nlohmann::json arguments,
                                                                   McpServer server);

}  // namespace olvane::mcp
