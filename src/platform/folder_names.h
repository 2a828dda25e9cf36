// The names in one open folder with the kind the folder's own listing gives
// them, for callers that look many names up in a folder they expect to be
// small: no entry's metadata is read.
//
// Calls block on the file system; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace olvane::platform {

// kUnknown where the file system's listing does not tell the kind.
enum class NamedKind : unsigned char { kFolder, kLink, kOther, kUnknown };

struct FolderName {
  std::string name;  // the raw bytes the file system holds
  NamedKind kind = NamedKind::kUnknown;
};

// The entries of the open folder `dir_fd` (opened with O_PATH or for
// reading), "." and ".." left out, in the order the file system gives them;
// none when it holds more than `max_entries` of them or cannot be read to
// the end.
[[nodiscard]] std::optional<std::vector<FolderName>> read_folder_names(int dir_fd,
                                                                       std::size_t max_entries);

}  // namespace olvane::platform
