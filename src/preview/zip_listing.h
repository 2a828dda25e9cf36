// The member list of a ZIP archive for its preview, read from the central
// directory with libzip. Blocks on the file system (blocking pool).
#pragma once

#include <string>
#include <vector>

#include "preview/file_preview.h"

namespace olvane::preview {

inline constexpr std::size_t kMaxArchiveIndices = 500;

// The members of the first 500 central-directory indices that can be opened
// for reading (encrypted members, unknown methods and damaged local headers
// are left out), in directory order. An empty list when the file is not a
// regular file or not a readable ZIP.
[[nodiscard]] std::vector<ArchiveEntry> list_zip_members(const std::string& posix_path);

}  // namespace olvane::preview
