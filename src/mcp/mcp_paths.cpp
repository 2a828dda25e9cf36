/*
 * Builds the settings path and the client configuration path from the data folder and the profile
 * folder, with none when the folder is unknown.
 */
#include "mcp/mcp_paths.h"

#include "platform/known_folders.h"
#include "platform/private_file.h"

namespace olvane::mcp {

std::optional<std::string> mcp_settings_path() {
  auto folder = platform::app_data_folder();
  if (!folder) return std::nullopt;
  return *folder + "/mcp_settings.json";
}

std::optional<std::string> antigravity_config_path() {
  auto profile = platform::known_folder_path(platform::KnownFolder::kProfile);
  if (!profile) return std::nullopt;
  return *profile + "/.gemini/config/mcp_config.json";
}

std::string antigravity_temporary_path(const std::string& path) {
  // Drops the last four characters and appends "json.tmp": "mcp_config.json" becomes
  // "mcp_config.json.tmp".
  return path.substr(0, path.size() - 4) + "json.tmp";
}

}  // namespace olvane::mcp
