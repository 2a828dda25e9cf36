// The name search over a whole connected drive, for the search command's
// cloud road. Found items are remembered as nodes, like listed ones.
#pragma once

#include <string>
#include <vector>

#include "cloud/cloud_manager.h"
#include "fs/file_entry.h"

namespace olvane::cloud {

struct CloudFound {
  std::string path;         // "gdrive://{id}"
  std::string parent_path;  // the first parent, "…://root" when none is given
  fs::FileEntry entry;
};

// At most 100 items in the provider's order. A 401 or 403 fails with the
// listing's texts; any other status outside 200..299 finds nothing; a request
// that gets no answer fails with the client's description alone.
runtime::Task<Result<std::vector<CloudFound>>> search_cloud_names(const CloudManager& manager,
                                                                  CloudProvider provider,
                                                                  std::string text);

}  // namespace olvane::cloud
