// CloudNode: what a listing or a search remembers of each item it saw, read
// back by breadcrumbs, previews, thumbnails and opening in the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace olvane::cloud {

// The MIME type Google Drive gives its folders.
inline constexpr std::string_view kDriveFolderType = "application/vnd.google-apps.folder";

struct CloudNode {
  std::string name;
  std::string mime_type;
  std::optional<std::string> parent_id;
  std::optional<std::string> web_url;
  std::optional<std::string> thumbnail_url;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
  bool is_dir = false;
};

}  // namespace olvane::cloud
