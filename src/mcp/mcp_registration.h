// The outside MCP client's configuration file, ~/.gemini/config/mcp_config.json
// (the stand-in for the Profile folder's): this server's entry "olvane" under
// "mcpServers" is added or removed there, and the status tells whether the
// file holds an entry that matches the current port and token.
//
// The file belongs to the outside client: other entries and keys are kept;
// the file keeps its mode (0600 when created) and is replaced in one rename.
// Calls block on the file system. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/mcp_config.h"
#include "mcp/mcp_paths.h"
#include "platform/result.h"

namespace olvane::mcp {

// True when the file's "olvane" entry has the address `endpoint_url` (under
// "url", else "serverUrl"; trimmed, ASCII letter case ignored) and the header
// "Authorization" exactly "Bearer <token>". Anything unreadable: false.
[[nodiscard]] bool is_registered_in_antigravity(const std::string& path,
                                                std::string_view endpoint_url,
                                                std::string_view token);

// Adds (`enable`) or removes the entry for `settings` in the file at `path`;
// fails with the text the user reads, leaving the file as it was.
[[nodiscard]] Result<void> write_antigravity_registration(const std::string& path, bool enable,
                                                          const McpConfig& settings);

}  // namespace olvane::mcp
