// A folder tree walked by a few threads of its own: the Linux stand-in for a
// parallel directory walker over FindFirstFileExW. Worker threads read folders
// (getdents64 into a buffer of their own, then one statx per entry relative to
// the open folder when metadata is asked for) and hand each folder's entries
// to the calling thread, which consumes them one folder at a time, in no fixed
// order. A folder's names share one text; nothing is allocated per entry.
//
// A folder is opened by its name in its parent, which stays open until its
// subfolders are; while too many folders are kept open, by its path below the
// open start folder, of any length (long_path.h). A tree of any depth is
// walked to its bottom.
//
// What is entered: the start folder and every folder below it that survives
// the child filter, except symbolic links (never followed), mount points
// (treated like reparse points: reported, not entered) and pseudo file
// systems (/proc, /sys, ...: a start folder inside one yields nothing). Hidden
// entries are kept. An entry that vanished between the name read and its
// statx is left out; one whose metadata cannot be read for another reason is
// kept with has_metadata false.
//
// `walk_tree` blocks until the walk ends (blocking pool or a thread of the
// caller's own). The filter runs on the worker threads, several at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

struct WalkEntry {
  std::uint64_t size = 0;         // the entry's own size (a link's, not its target's)
  std::int64_t modified_ms = 0;   // Unix milliseconds, floored (negative before 1970)
  std::uint32_t name_offset = 0;  // into WalkFolder::names
  std::uint16_t name_len = 0;
  bool is_dir = false;        // a folder; a link never counts as one
  bool is_symlink = false;    // a symbolic link (a reparse point)
  bool is_regular = false;    // a regular file: the only kind that may be opened
  bool has_metadata = false;  // size and modified_ms were read
};

struct WalkFolder {
  std::string relative;   // POSIX path below the start folder; "" for the start folder itself
  std::size_t depth = 0;  // 0 for the start folder; its entries lie one deeper
  // The raw names of the entries (any bytes but "/" and NUL), each ending in a NUL.
  std::string names;
  std::vector<WalkEntry> entries;  // the children that the filter kept

  [[nodiscard]] std::string_view name(const WalkEntry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_len);
  }
};

struct WalkOptions {
  unsigned threads = 2;
  bool metadata = true;  // read size and modification time (one statx per entry)
};

// Removes entries from one folder's list (keeping the order of the rest);
// removed folders are neither reported nor entered. Also applied to a
// one-entry folder holding the start folder's own entry: removing it ends the
// walk before it begins.
using ChildFilter = std::function<void(WalkFolder&)>;

// Receives one folder; answering false stops the walk.
using FolderSink = std::function<bool(WalkFolder&)>;

// Fails with the errno of opening the start folder, which is then not walked.
// A folder below it that cannot be read is reported with no entries.
[[nodiscard]] OsResult<void> walk_tree(const std::string& posix_start, const WalkOptions& options,
                                       const ChildFilter& filter, const FolderSink& sink);

}  // namespace olvane::platform
