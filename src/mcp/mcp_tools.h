// The 14 tools the MCP server offers: their descriptors for tools/list (name,
// Spanish description, argument schema) and the call of one of them.
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tl/expected.hpp>

#include "bridge/app_handle.h"
#include "bridge/main_window.h"
#include "mcp/mcp_server.h"
#include "runtime/runtime.h"

namespace olvane::mcp {

inline constexpr std::size_t kToolCount = 14;

// The descriptors in catalogue order, built anew on every call.
[[nodiscard]] nlohmann::json tool_definitions();

// Runs the tool `name` with `arguments`: its result, or the error text the
// client reads ("Herramienta desconocida: <name>" for a name that is not one
// of the 14, compared byte for byte). The switches of the settings as the
// call starts decide the whole call. Runs on the connection's task; the
// tools' file-system work goes to the blocking pool.
runtime::Task<tl::expected<nlohmann::json, std::string>> call_tool(std::string name,
                                                                   nlohmann::json arguments,
                                                                   McpServer server);

// The desktop window "main", or none on hosts without a window. UI thread
// only.
[[nodiscard]] std::shared_ptr<bridge::MainWindowControl> find_main_window(
    const bridge::AppHandle& app);

}  // namespace olvane::mcp
