// The folder-totals walk that the disk usage tree and the folder-size scans
// share: everything under one folder counted from the folder listings alone
// (no file is opened), depth first on an explicit stack, so deep trees cost
// no call depth. A subfolder is opened by its name in its parent, held open
// meanwhile, so no path is too long to reach and the kernel does not walk a
// whole path again for every folder.
//
// Links are never followed: a link to a folder is neither entered nor
// counted, a link to a file counts as a file of size 0. A folder on another
// file system or at a mount point below the start folder is neither entered
// nor counted, so a walk from "/" never reaches /proc, /sys or /dev. The
// start folder itself is always entered and never counted.
//
// Blocks on the file system; any thread, several walks at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace olvane::disk_analyzer {

struct DirTotals {
  std::uint64_t size = 0;  // bytes, saturating at the largest value
  std::uint64_t file_count = 0;
  std::uint64_t dir_count = 0;  // folders under the start folder, not counting it
  bool complete = true;         // false when the cancel flag or the deadline cut it short
};

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

// The folder names a walk with a deadline leaves out at every level (ASCII
// lower-case): "winsxs", "windows", "programdata" and the other system folders.
[[nodiscard]] bool is_skipped_system_folder(std::string_view name);

// Counts under the POSIX folder `posix_path`. `cancel` is read before each
// folder and each entry; the clock only every 512 entries and only when
// there is a deadline. A folder whose listing fails contributes nothing
// (but counts in dir_count when it was reached from its parent).
[[nodiscard]] DirTotals dir_size_recursive(const std::string& posix_path,
                                           const std::atomic<bool>& cancel, Deadline deadline);

}  // namespace olvane::disk_analyzer
