// How copy, move and compression settle a target name that already exists.
// resolve_destination reads the disk (blocking); split_name is pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "operations/operation_kind.h"
#include "platform/path_map.h"

namespace olvane::operations {

struct NameParts {
  std::string stem;
  std::string extension;  // with its dot, or empty
};

// "a.txt" -> {"a", ".txt"}; "archive.tar.gz" -> {"archive.tar", ".gz"};
// ".gitignore", "..", "README" -> the whole name and no extension; "a." -> {"a", "."}.
[[nodiscard]] NameParts split_name(std::string_view name);

// The path to write to: `path` itself when nothing is there (links followed)
// or the strategy is overwrite; none for skip; for rename the first free
// sibling "stem (n)ext", n = 1..9999, else "stem_<32 hex digits>ext".
[[nodiscard]] std::optional<std::string> resolve_destination(const platform::PathMap& drives,
                                                             const std::string& path,
                                                             ConflictStrategy strategy);

}  // namespace olvane::operations
