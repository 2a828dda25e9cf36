// The children in a provider's listing answer, as entries and the nodes to
// remember. Pure: the listing and its benchmark call it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cloud/cloud_node.h"
#include "cloud/cloud_provider_kind.h"
#include "fs/file_entry.h"
#include "platform/result.h"

namespace olvane::cloud {

struct ListedItems {
  std::vector<fs::FileEntry> entries;
  std::vector<std::pair<std::string, CloudNode>> nodes;  // by item id, in answer order
};

// Items without a non-empty string "id" are left out; a body without the
// item array lists nothing; a body that is not JSON fails with the parser's
// description.
[[nodiscard]] Result<ListedItems> parse_listed_items(CloudProvider provider,
                                                     const std::string& folder_id,
                                                     std::string_view body);

// "gdrive://" or "onedrive://" followed by the id.
[[nodiscard]] std::string cloud_path_of(CloudProvider provider, std::string_view id);

}  // namespace olvane::cloud
