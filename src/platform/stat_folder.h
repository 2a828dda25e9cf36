// A folder opened only to read its entries' metadata with stat_at, for
// callers that read many entries of one folder.
#pragma once

#include <string>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

// `posix_dir` opened with O_PATH (no read access to the folder is needed).
// Fails with the errno of open.
[[nodiscard]] OsResult<UniqueFd> open_folder_for_stat(const std::string& posix_dir);

}  // namespace olvane::platform
