// Where the MCP server's files lie: its settings file, and the outside MCP
// client's configuration that the registration writes. Both hold the bearer
// token. Paths are POSIX paths; the calls read the environment only.
#pragma once

#include <optional>
#include <string>

namespace olvane::mcp {

// "<data folder>/Olvane/mcp_settings.json"; none without a home folder.
[[nodiscard]] std::optional<std::string> mcp_settings_path();

// ~/.gemini/config/mcp_config.json (the stand-in for the Profile folder's);
// none without a home folder.
[[nodiscard]] std::optional<std::string> antigravity_config_path();

// The sibling the registration writes its new text to before renaming it
// over `path`: "mcp_config.json.tmp" (left behind when that rename fails).
[[nodiscard]] std::string antigravity_temporary_path(const std::string& path);

}  // namespace olvane::mcp
