/*
 * Turns a cloud path into the web address to open, and supplies the desktop opener.
 * cloud_page_address reads the listing nodes under a shared lock before it falls back to addresses
 * built from the endpoints.
 */
#include "cloud/cloud_browser.h"

#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_manager.h"
#include "cloud/cloud_path.h"
#include "fs/entry_commands.h"

namespace olvane::cloud {

Opener Opener::desktop() {
  return Opener{[](const std::string& address) {
    // The address is not a drive path, so an empty drive map is passed; being static, it is built
    // once and shared by every call.
    static const platform::PathMap kNoDrives;
    return fs::open_entry(kNoDrives, address);
  }};
}

Result<std::string> cloud_page_address(const CloudManager& manager, std::string_view path) {
  const std::optional<CloudLocation> location = parse_cloud_path(path);
  if (!location) return fail("Ruta en la nube inválida");
  {
    std::shared_lock lock(manager.nodes->mutex);
    const auto found = manager.nodes->value.find({location->provider, location->item_id});
    if (found != manager.nodes->value.end() && found->second.web_url &&
        found->second.web_url->starts_with("https://"))
      return *found->second.web_url;
  }
  const CloudEndpoints& endpoints = *manager.endpoints;
  if (location->provider == CloudProvider::kOnedrive) return endpoints.onedrive_web + "/";
  return endpoints.drive_web + "/file/d/" + encode_id_segment(location->item_id) + "/view";
}

}  // namespace olvane::cloud
