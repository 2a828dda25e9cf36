// The settings file "mcp_settings.json" in the application's data folder
// ($XDG_DATA_HOME/Olvane, the stand-in for LocalAppData\Olvane): the five
// McpConfig keys in field order, two-space indent, no final newline.
//
// Loading is strict: a file that is not one JSON object with the four
// switches and the port (an integer 0-65535) each given once, an optional
// string token and nothing after the object counts as missing. Saving writes
// a fresh 0600 temporary file beside it and renames it over the old one; its
// failures are ignored (the settings in memory stay in force).
//
// Calls block on the file system (start-up, setup hook, UI-thread commands).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/mcp_config.h"
#include "mcp/mcp_paths.h"

namespace olvane::mcp {

// Two random version-4 UUIDs as 64 lower-case hex digits. Throws when the
// system's random source fails: start-up stops rather than use a weak token.
[[nodiscard]] std::string generate_mcp_token();

// The file's text decoded strictly, without any correction; none when the
// text is not a valid settings file.
[[nodiscard]] std::optional<McpConfig> parse_mcp_settings(std::string_view text);

// What start-up uses: a valid file with its corrections (a token shorter than
// 32 bytes is replaced and switches every switch off; a port below 1024 becomes
// the default), else the defaults with a new token.
[[nodiscard]] McpConfig settle_mcp_settings(std::optional<McpConfig> decoded);

// Reads and settles the settings file.
[[nodiscard]] McpConfig load_mcp_config();

// The file's text for `config`.
[[nodiscard]] std::string mcp_settings_text(const McpConfig& config);

void save_mcp_config(const McpConfig& config);

}  // namespace olvane::mcp
