// Existence tests on Windows paths, for callers that only need a yes or no.
//
// These calls ask the file system and so block briefly; call them from the
// blocking pool or at start-up, not from a runtime thread.
#pragma once

#include <string_view>

#include "platform/path_map.h"

namespace olvane::platform {

// True when `path` names something that exists and is not a folder, following
// links. A missing path, a folder and any error give false.
//
// An absolute path goes through `drives` (an unmapped drive or a UNC path is
// not found). A relative path ("docs\a.txt") is taken from the process's
// working folder; a path rooted without a drive ("\docs\a.txt") from the root
// of the drive that holds the working folder.
[[nodiscard]] bool is_existing_file(const PathMap& drives, std::string_view path);

}  // namespace olvane::platform
