/*
 * Deletes a list of Windows paths either permanently or into the desktop Trash, refusing drive
 * roots and the profile folder before anything goes. Both modes map each path to POSIX through the
 * PathMap and look at the entry itself without following links. The permanent mode removes entries
 * one by one and stops at the first failure. The Trash mode resolves and checks every entry before
 * moving any, then moves them all and reports the failures together.
 */
#include "operations/deletion.h"

#include "platform/error_text.h"
#include "platform/file_copy.h"
#include "platform/file_removal.h"
#include "platform/file_stat.h"
#include "platform/known_folders.h"
#include "platform/trash.h"
#include "platform/windows_path.h"

namespace olvane::operations {
namespace {

// Prefix of every Trash failure message, both from the checks before anything moves and from the
// moves themselves.
constexpr const char* kTrashFailure = "No se pudo enviar a la Papelera de reciclaje: ";

// Which kind of protected folder a path names, so the caller can pick the matching message.
enum class Guarded { kNone, kDriveRoot, kProfile };

// Whether `posix` is, whatever its spelling, the folder of a drive or the
// user's profile folder. A link to one of them is only a link.
Guarded guarded_folder(const platform::PathMap& drives, const std::string& posix) {
  // Only an entry that is itself a directory can be guarded; anything else returns kNone before
  // any comparison.
  const auto itself = platform::stat_path(posix, platform::FollowLinks::kNo);
  if (!itself || itself->kind != platform::FileKind::kDirectory) return Guarded::kNone;
  // Each mapped drive root is compared with is_same_file rather than by text, so a different
  // spelling of the same folder still matches.
  for (const char letter : drives.letters()) {
    if (const auto root = drives.root(letter); root && platform::is_same_file(posix, *root))
      return Guarded::kDriveRoot;
  }
  // When the profile folder cannot be looked up, only drive roots are guarded.
  const auto profile = platform::known_folder_path(platform::KnownFolder::kProfile);
  if (profile && platform::is_same_file(posix, *profile)) return Guarded::kProfile;
  return Guarded::kNone;
}

// Refuses the whole list before anything goes when it names a drive root or
// the profile folder.
Result<void> refuse_guarded(const platform::PathMap& drives,
                            const std::vector<std::string>& paths) {
  // Paths that do not map to POSIX are passed over here, as delete_permanently also skips them.
  for (const auto& path : paths) {
    const auto posix = drives.to_posix(path);
    if (!posix) continue;
    switch (guarded_folder(drives, *posix)) {
      case Guarded::kDriveRoot:
        return fail("Error eliminando '" + path + "': no se puede eliminar la raíz de una unidad");
      case Guarded::kProfile:
        return fail("Error eliminando '" + path +
                    "': no se puede eliminar la carpeta personal del usuario");
      case Guarded::kNone:
        break;
    }
  }
  return {};
}

Result<void> delete_permanently(const platform::PathMap& drives,
                                const std::vector<std::string>& paths) {
  // The guard runs over the whole list first, so a guarded path anywhere in it stops the call
  // before the first removal.
  if (auto allowed = refuse_guarded(drives, paths); !allowed) return allowed;
  for (const auto& path : paths) {
    const auto posix = drives.to_posix(path);
    if (!posix) continue;
    // Without following links, a link to a folder is removed as a single entry and the tree it
    // points to is left alone; an entry that cannot be stat'ed is skipped.
    const auto itself = platform::stat_path(*posix, platform::FollowLinks::kNo);
    if (!itself) continue;
    const auto removed = itself->kind == platform::FileKind::kDirectory
                             ? platform::remove_tree(*posix)
                             : platform::remove_file(*posix);
    if (!removed)
      return fail("Error eliminando '" + path + "': " + platform::io_error_text(removed.error()));
  }
  return {};
}

// The POSIX path of an entry that can go to the Trash, or why it cannot.
tl::expected<std::string, std::string> resolve_for_trash(const platform::PathMap& drives,
                                                         const std::string& path) {
  if (path.empty()) return tl::unexpected(std::string("the path is empty"));
  const auto posix = drives.to_posix(path);
  if (!posix)
    return tl::unexpected("could not resolve '" + path +
                          "': " + platform::not_found_error().message());
  const Guarded guarded = guarded_folder(drives, *posix);
  // Besides the guard, the POSIX root and a path whose name is missing or is ".." are refused with
  // the drive-root message.
  if (*posix == "/" || !winpath::file_name(path) || winpath::file_name(path) == ".." ||
      guarded == Guarded::kDriveRoot)
    return tl::unexpected("cannot move a drive root to the Trash: '" + path + "'");
  if (guarded == Guarded::kProfile)
    return tl::unexpected("cannot move the user's profile folder to the Trash: '" + path + "'");
  // The parent, when there is one, must exist following links; if not, the message names the
  // parent rather than the entry.
  if (const auto parent = winpath::parent(path)) {
    const auto parent_posix = drives.to_posix(*parent);
    if (!parent_posix || !platform::stat_path(*parent_posix, platform::FollowLinks::kYes))
      return tl::unexpected("could not resolve '" + std::string(*parent) +
                            "': " + platform::not_found_error().message());
  }
  // The entry must exist as seen without following links, and a Trash folder must be found for it,
  // before anything in the list is moved.
  if (auto itself = platform::stat_path(*posix, platform::FollowLinks::kNo); !itself)
    return tl::unexpected("could not resolve '" + path + "': " + itself.error().message());
  if (auto trash = platform::trash_folder_for(*posix); !trash)
    return tl::unexpected("no Trash can take '" + path + "': " + trash.error().message());
  return *posix;
}

Result<void> delete_to_trash(const platform::PathMap& drives,
                             const std::vector<std::string>& paths) {
  // First pass: every path is resolved, and a single failure returns before any entry is moved.
  std::vector<std::string> resolved;
  resolved.reserve(paths.size());
  for (const auto& path : paths) {
    auto posix = resolve_for_trash(drives, path);
    if (!posix) return fail(kTrashFailure + posix.error());
    resolved.push_back(std::move(*posix));
  }
  std::string first_failure;
  std::size_t failed = 0;
  // Second pass keeps going after failures; only the first failure's text is kept, and the number
  // of the others is appended, e.g. three failures give "... (and 2 more item(s))".
  for (std::size_t index = 0; index < paths.size(); ++index) {
    if (auto moved = platform::move_to_trash(resolved[index]); !moved) {
      if (failed++ == 0)
        first_failure =
            "windows error: " + paths[index] + ": " + platform::io_error_text(moved.error());
    }
  }
  if (failed == 0) return {};
  if (failed > 1) first_failure += " (and " + std::to_string(failed - 1) + " more item(s))";
  return fail(kTrashFailure + first_failure);
}

}  // namespace

Result<void> delete_entries_blocking(const platform::PathMap& drives,
                                     const std::vector<std::string>& paths, bool permanent) {
  if (paths.empty()) return {};
  return permanent ? delete_permanently(drives, paths) : delete_to_trash(drives, paths);
}

}  // namespace olvane::operations
