// A rename between two Windows paths that never replaces an entry, for the
// operations that move entries by name (bulk rename, grouping). A path that
// no drive maps is not found. Blocks on the file system; any thread.
#pragma once

#include <cerrno>
#include <string_view>

#include "platform/path_map.h"
#include "platform/rename.h"
#include "platform/result.h"

namespace olvane::operations {

[[nodiscard]] inline OsResult<void> rename_without_replacing(const platform::PathMap& drives,
                                                             std::string_view from,
                                                             std::string_view to) {
  const auto from_posix = drives.to_posix(from);
  const auto to_posix = drives.to_posix(to);
  if (!from_posix || !to_posix) return os_error(ENOENT);
  return platform::rename_no_replace(*from_posix, *to_posix);
}

}  // namespace olvane::operations
