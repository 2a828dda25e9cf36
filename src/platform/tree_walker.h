// A folder tree walked by a few threads of its own: the Linux stand-in for a
// parallel directory walker over FindFirstFileExW. Worker threads read folders
// (getdents64 + statx, see directory_reader.h) and hand each folder's entries
// to the calling thread, which consumes them one folder at a time, in no fixed
// order.
//
// What is entered: the start folder and every folder below it that survives
// the child filter, except symbolic links (never followed), mount points
// (treated like reparse points: reported, not entered) and pseudo file
// systems (/proc, /sys, ...: a start folder inside one yields nothing). Hidden
// entries are kept.
//
// `walk_tree` blocks until the walk ends (blocking pool or a thread of the
// caller's own). The filter runs on the worker threads, several at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/directory_reader.h"
#include "platform/result.h"

namespace olvane::platform {

struct WalkFolder {
  std::string relative;   // POSIX path below the start folder; "" for the start folder itself
  std::size_t depth = 0;  // 0 for the start folder; its entries lie one deeper
  std::vector<DirEntry> entries;  // the children that the filter kept
};

struct WalkOptions {
  unsigned threads = 2;
  EntryDetail detail = EntryDetail::kFull;
};

// Removes children from one folder's list (keeping the order of the rest);
// removed folders are neither reported nor entered. Also applied to a
// one-element list holding the start folder's own entry: removing it ends the
// walk before it begins.
using ChildFilter = std::function<void(std::vector<DirEntry>&)>;

// Receives one folder; answering false stops the walk.
using FolderSink = std::function<bool(WalkFolder&)>;

// Fails with the errno of reading the start folder, which is then not walked.
// A folder below it that cannot be read contributes no entries.
[[nodiscard]] OsResult<void> walk_tree(const std::string& posix_start, const WalkOptions& options,
                                       const ChildFilter& filter, const FolderSink& sink);

}  // namespace olvane::platform
