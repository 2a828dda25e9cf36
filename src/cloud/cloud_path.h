// Cloud paths ("gdrive://<id>", "onedrive://<id>"): the one test of whether a
// text names a cloud item, and which. Pure: never blocks, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cloud/cloud_provider.h"

namespace olvane::cloud {

struct CloudLocation {
  CloudProvider provider = CloudProvider::kGdrive;
  std::string item_id;
};

// The text trimmed of Unicode white space must begin with "gdrive://" or
// "onedrive://" (case-sensitive); the item id is the rest without its leading
// and trailing '/' and then white space, "root" when nothing is left.
// " gdrive://root " -> (gdrive, "root"); "onedrive:///abc/ " -> (onedrive,
// "abc"); "gdrive://" -> (gdrive, "root"); "GDRIVE://x" -> none.
[[nodiscard]] std::optional<CloudLocation> parse_cloud_path(std::string_view text);

}  // namespace olvane::cloud
