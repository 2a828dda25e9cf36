// The ZIP kinds of a queued operation, through libzip with Deflate. Blocking:
// runs on the operation's thread of the blocking pool.
//
// compress_zip never replaces an existing archive (it takes the first free
// "name (n).zip", chosen once the archive is complete) and writes the archive
// to a file without a name that becomes the archive only when it is complete
// (a hidden, locked one where the file system cannot make unnamed files, see
// ZipOutput): a failed, cancelled or killed compression leaves no archive
// behind, nor any file a user sees. The files of a compressed folder are read
// only after the walk, through the walked folders (see walked_tree.h): one
// swapped since for a link or for anything else fails the compression with
// its own text, and nothing from outside the chosen tree is ever stored.
// extract_zip always replaces existing files, writes each file to a
// temporary sibling first, never creates links (a link entry becomes a file
// holding its target's text) and writes nothing outside the destination
// folder: its folders are made level by level through the open destination,
// an entry whose way leads through a link already there is left out, and a
// link at a file's own name is replaced, never written through. An archive
// whose declared sizes exceed the free space of the destination is refused
// before anything is made, and an entry that gives more bytes than it
// declares stops the extraction.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/progress_reporter.h"
#include "platform/incoming_file.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::operations {

[[nodiscard]] Result<void> compress_zip(
    const platform::PathMap& drives, const std::vector<std::string>& sources,
    const std::string& archive, const OperationControl& control, ProgressReporter& reporter,
    platform::IncomingKind kind = platform::IncomingKind::kBest);

[[nodiscard]] Result<void> extract_zip(const platform::PathMap& drives, const std::string& archive,
                                       const std::string& destination,
                                       const OperationControl& control, ProgressReporter& reporter);

// The entry name when it stays below the destination, read as a Windows path
// ("\" and "/" both separate): none for a NUL, a drive or share prefix, a
// leading separator, or a ".." that climbs above the top. "a/../b" -> itself;
// "../x", "/x", "C:\x", "a/../../x" -> none.
[[nodiscard]] std::optional<std::string> safe_relative_path(std::string_view name);

}  // namespace olvane::operations
