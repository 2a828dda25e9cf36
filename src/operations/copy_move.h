// The copy and move kinds of a queued operation. Blocking: runs on the
// operation's thread of the blocking pool.
//
// Files are written beside their target and put in place once complete, so an
// overwrite never loses the old file to a failed copy, and a file copied onto
// itself is left alone. Symbolic links are copied as links, which also keeps a
// folder that links back to its ancestors from being copied forever. Folders
// are walked through open folders by the raw names of their entries, so every
// name the file system holds is carried, whatever its bytes. A folder is never
// copied into itself, however the target is spelled or linked: the target's
// place is compared with the source by device and inode. A source file is
// opened through its open folder, never through a link swapped in after its
// folder was read, and must still be the file that was read there; one
// replaced meanwhile fails the operation with its own text.
//
// A move is a rename within one file system, and elsewhere (or whenever the
// rename is refused) a copy followed by the removal of exactly what the copy
// carried over, each entry only while it is still the one copied (see
// carried_entries.h). Entries that cannot be carried (fifos, sockets,
// devices) stay where they are, and so do entries written to, replaced or
// added after their copy; the operation then ends in error once the rest is
// done, naming the first of them, with the copy kept at the destination.
#pragma once

#include <string>
#include <vector>

#include "operations/carried_entries.h"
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
  // Whether to note what was carried over, for a move to remove.
  bool note_carried = false;
  // The target folder made or found last: its files need no folder check.
  std::string ready_folder = {};
  // The source entries copied, as they were read (only with note_carried),
  // and what their removal left.
  CarriedEntries carried = {};
  // The source entries that could not be copied, as Windows paths.
  std::vector<std::string> left_behind = {};
};

// Places every source in the folder `destination` under its own name.
[[nodiscard]] Result<void> copy_or_move(CopyContext& context,
                                        const std::vector<std::string>& sources,
                                        const std::string& destination, bool is_move);

}  // namespace olvane::operations
