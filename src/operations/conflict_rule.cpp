/*
 * Decides where a copy, move or compression writes when its target name is taken. Existence is a
 * stat through the drive map with links followed, and renaming probes numbered siblings of the
 * target in its own folder until one is missing.
 */
#include "operations/conflict_rule.h"

#include <algorithm>

#include "platform/file_stat.h"
#include "platform/random.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

bool exists(const platform::PathMap& drives, const std::string& path) {
  const auto posix = drives.to_posix(path);
  // An unmapped path cannot be read, so it counts as free.
  return posix && platform::stat_path(*posix, platform::FollowLinks::kYes).has_value();
}

}  // namespace

NameParts split_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") return {std::string(name), ""};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot))};
}

std::optional<std::string> resolve_destination(const platform::PathMap& drives,
                                               const std::string& path, ConflictStrategy strategy) {
  if (!exists(drives, path)) return path;
  if (strategy == ConflictStrategy::kOverwrite) return path;
  // Every strategy other than overwrite and skip renames.
  if (strategy == ConflictStrategy::kSkip) return std::nullopt;
  const auto name = winpath::file_name(path);
  // A path with no file name gets the stem "archivo".
  const NameParts parts = name ? split_name(*name) : NameParts{"archivo", ""};
  const std::string parent(winpath::parent(path).value_or(""));
  // Example: with "C:\d\a.txt" and "C:\d\a (1).txt" both taken, the result is "C:\d\a (2).txt".
  for (int n = 1; n <= 9999; ++n) {
    std::string candidate =
        winpath::join(parent, parts.stem + " (" + std::to_string(n) + ")" + parts.extension);
    if (!exists(drives, candidate)) return candidate;
  }
  std::string hex = platform::uuid_v4();
  // The dashes are removed, leaving only the hex digits.
  hex.erase(std::remove(hex.begin(), hex.end(), '-'), hex.end());
  return winpath::join(parent, parts.stem + "_" + hex + parts.extension);
}

}  // namespace olvane::operations
