/*
 * Creates a folder inside a parent and renames a selection of entries into it, picking a numbered
 * name when a name is already taken. The folder name is trimmed and refused if it would land
 * outside the parent, then create_folder_tree makes any missing levels. Each path is checked for
 * existence and for already sitting at its target before a rename that never replaces. The first
 * failed move ends the loop, leaving the entries moved before it in the folder.
 */
#include "operations/grouping.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "operations/windows_rename.h"
#include "platform/entry_create.h"
#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

using platform::io_error_text;

// Highest suffix free_numbered_name tries; when every number is taken, the move fails with
// file_exists.
constexpr int kLastNumberedName = 999;

// Links are followed, so a path whose link target is missing counts as not existing.
bool exists_following_links(const platform::PathMap& drives, std::string_view path) {
  const auto posix = drives.to_posix(path);
  return posix && platform::stat_path(*posix, platform::FollowLinks::kYes);
}

// A name that is rooted, names a drive or climbs with ".." would put the
// folder somewhere other than inside parent.
bool stays_inside_parent(std::string_view name) {
  if (!winpath::root(name).empty()) return false;
  const auto parts = winpath::components(name);
  return std::none_of(parts.begin(), parts.end(),
                      [](std::string_view part) { return part == ".."; });
}

// Compares the prefix and the component list rather than the raw text, so two spellings that split
// into the same parts count as one path.
bool same_components(std::string_view a, std::string_view b) {
  return winpath::prefix(a).text == winpath::prefix(b).text &&
         winpath::components(a) == winpath::components(b);
}

// "informe.pdf" -> "informe (1).pdf", "fotos.2024" -> "fotos (1).2024",
// ".env" -> ".env (1)": the first free number from 1 to 999.
std::optional<std::string> free_numbered_name(const platform::PathMap& drives,
                                              std::string_view folder, std::string_view name) {
  // The stem is what comes before the extension's dot, e.g. "informe.pdf" (11 bytes) with
  // extension "pdf" gives name.substr(0, 11 - 3 - 1) = "informe"; with no extension the whole name
  // is the stem.
  const auto extension = winpath::extension(name);
  const std::string_view stem =
      extension ? name.substr(0, name.size() - extension->size() - 1) : name;
  const std::string tail = extension ? "." + std::string(*extension) : "";
  for (int number = 1; number <= kLastNumberedName; ++number) {
    std::string candidate =
        winpath::join(folder, std::string(stem) + " (" + std::to_string(number) + ")" + tail);
    // The first candidate that does not exist is returned; the rename that follows still refuses
    // to replace, should the name be taken by then.
    if (!exists_following_links(drives, candidate)) return candidate;
  }
  return std::nullopt;
}

std::string move_failure(std::string_view path, std::error_code error) {
  return "No se pudo mover '" + std::string(path) + "': " + io_error_text(error);
}

}  // namespace

Result<fs::FileEntry> group_entries_into_folder_blocking(const platform::PathMap& drives,
                                                         std::string_view parent,
                                                         std::string_view folder_name,
                                                         const std::vector<std::string>& paths) {
  const std::string_view name = platform::trim_unicode_whitespace(folder_name);
  if (name.empty()) return fail("El nombre de la carpeta no puede estar vacío");
  const std::string folder = winpath::join(parent, name);
  // Starts as EINVAL so that a name leaving the parent fails with the same folder-creation
  // message; a folder that cannot be mapped fails with ENOENT.
  OsResult<void> created = os_error(EINVAL);
  if (stays_inside_parent(name)) {
    const auto posix = drives.to_posix(folder);
    created = posix ? platform::create_folder_tree(*posix) : os_error(ENOENT);
  }
  if (!created) return fail("No se pudo crear carpeta: " + io_error_text(created.error()));

  for (const auto& path : paths) {
    if (!exists_following_links(drives, path)) continue;
    const auto entry_name = winpath::file_name(path);
    if (!entry_name) continue;
    std::string target = winpath::join(folder, *entry_name);
    // An entry already at its target stays put instead of being renamed to a numbered copy of
    // itself.
    if (same_components(target, path)) continue;
    if (exists_following_links(drives, target)) {
      auto numbered = free_numbered_name(drives, folder, *entry_name);
      if (!numbered) return fail(move_failure(path, std::make_error_code(std::errc::file_exists)));
      target = std::move(*numbered);
    }
    if (auto moved = rename_without_replacing(drives, path, target); !moved)
      return fail(move_failure(path, moved.error()));
  }
  return fs::build_file_entry(drives, folder);
}

}  // namespace olvane::operations
