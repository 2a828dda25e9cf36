// The copy and move kinds of a queued operation. Blocking: runs on the
// operation's thread of the blocking pool.
//
// Files are written to a temporary sibling and renamed into place, so an
// overwrite never loses the old file to a failed copy, and a file copied onto
// itself is left alone. Symbolic links are copied as links, which also keeps a
// folder that links back to its ancestors from being copied forever. A move
// is a rename within one file system and a copy followed by removal of the
// source across file systems (or whenever the rename is refused).
#pragma once

#include <string>
#include <vector>

#include "operations/operation_kind.h"
#include "operations/progress_reporter.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::operations {

struct CopyContext {
  const platform::PathMap& drives;
  const OperationControl& control;
  ProgressReporter& reporter;
  ConflictStrategy strategy;
  // The target folder made or found last: its files need no folder check.
  std::string ready_folder = {};
};

// Copies `source` (file, link or folder tree) to `target` by the conflict
// strategy; unreadable sources copy as nothing.
[[nodiscard]] Result<void> copy_item(CopyContext& context, const std::string& source,
                                     const std::string& target);

// Places every source in the folder `destination` under its own name.
[[nodiscard]] Result<void> copy_or_move(CopyContext& context,
                                        const std::vector<std::string>& sources,
                                        const std::string& destination, bool is_move);

}  // namespace olvane::operations
