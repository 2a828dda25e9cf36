/*
 * Carries out single-entry commands on Windows paths. Each command maps the path through the drive
 * map, calls a platform operation, and turns OS errors into Spanish messages via io_error_text.
 * Creating and renaming return a FileEntry built anew from the target path. Watching skips virtual
 * locations, dropping any watch the pane had.
 */
#include "fs/entry_commands.h"

#include <cerrno>

#include "platform/entry_create.h"
#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/launcher.h"
#include "platform/rename.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::fs {
namespace {

using platform::io_error_text;

// A Windows path that no drive maps cannot be found.
OsResult<std::string> posix_of(const platform::PathMap& drives, std::string_view path) {
  // An unmapped path yields ENOENT, so callers report it as not found.
  if (auto posix = drives.to_posix(path)) return *posix;
  return os_error(ENOENT);
}

// Links are followed, so a link to an existing target counts as existing and a dangling link does
// not.
bool exists_following_links(const std::string& posix) {
  return platform::stat_path(posix, platform::FollowLinks::kYes).has_value();
}

// `prefix` must be given in lower case, since only the text side is lowered.
bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         platform::ascii_lower(text.substr(0, prefix.size())) == prefix;
}

// gdrive, onedrive and mirtal must match in exact case; olvane and tag match in any ASCII case.
// Leading whitespace is ignored.
bool is_virtual_location(std::string_view path) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(path);
  return trimmed.starts_with("gdrive://") || trimmed.starts_with("onedrive://") ||
         trimmed.starts_with("mirtal://") || starts_with_ascii_nocase(trimmed, "olvane://") ||
         starts_with_ascii_nocase(trimmed, "tag://");
}

}  // namespace

Result<FileEntry> create_folder(const platform::PathMap& drives, std::string_view parent,
                                std::string_view name) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(name);
  // A whitespace-only name is rejected; the trimmed name is what gets joined and quoted in
  // messages.
  if (trimmed.empty()) return fail("El nombre de carpeta no puede estar vacío");
  const std::string target = winpath::join(parent, trimmed);
  // create_folder_tree runs only when mapping succeeded; otherwise the mapping's ENOENT reaches
  // the message.
  auto created = posix_of(drives, target).and_then(platform::create_folder_tree);
  if (!created) return fail("No se pudo crear carpeta: " + io_error_text(created.error()));
  return build_file_entry(drives, target);
}

Result<FileEntry> create_file(const platform::PathMap& drives, std::string_view parent,
                              std::string_view name) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(name);
  if (trimmed.empty()) return fail("El nombre de archivo no puede estar vacío");
  const std::string target = winpath::join(parent, trimmed);
  auto posix = posix_of(drives, target);
  // The existence check is skipped for an unmapped path; the create below then fails with the
  // mapping's error.
  if (posix && exists_following_links(*posix))
    return fail("Ya existe '" + std::string(trimmed) + "' en esta carpeta");
  auto created = posix.and_then(platform::create_new_file);
  if (!created) return fail("No se pudo crear archivo: " + io_error_text(created.error()));
  return build_file_entry(drives, target);
}

Result<FileEntry> rename_entry(const platform::PathMap& drives, std::string_view path,
                               std::string_view new_name) {
  const std::string_view trimmed = platform::trim_unicode_whitespace(new_name);
  if (trimmed.empty()) return fail("El nuevo nombre no puede estar vacío");
  const auto parent = winpath::parent(path);
  if (!parent) return fail("No se pudo determinar la carpeta padre");
  const std::string target = winpath::join(*parent, trimmed);
  const std::string already = "Ya existe '" + std::string(trimmed) + "'";

  const auto source_posix = posix_of(drives, path);
  const auto target_posix = posix_of(drives, target);
  // The check lets through a target that differs from the source only by letter case under full
  // lower-casing, so a case-only rename can proceed.
  if (target_posix && exists_following_links(*target_posix) &&
      platform::to_lower_full(path) != platform::to_lower_full(target))
    return fail(already);
  // Same name but for letter case: rename_no_replace still refuses a target
  // that is a different entry, which Linux's case-sensitive names allow.
  auto renamed = source_posix.and_then([&](const std::string& from) {
    return target_posix.and_then(
        [&](const std::string& to) { return platform::rename_no_replace(from, to); });
  });
  // file_exists from rename_no_replace gets the same "Ya existe" text as the check above.
  if (!renamed && renamed.error() == std::errc::file_exists) return fail(already);
  if (!renamed) return fail("No se pudo renombrar: " + io_error_text(renamed.error()));
  return build_file_entry(drives, target);
}

Result<void> open_entry(const platform::PathMap& drives, std::string_view path) {
  OsResult<void> opened;
  // An unmapped path that is absolute or has a drive letter gives ENOENT; any other text is handed
  // to the launcher unchanged.
  if (auto posix = drives.to_posix(path))
    opened = platform::open_with_default_application(*posix);
  else if (winpath::is_absolute(path) || winpath::drive_letter(path))
    opened = os_error(ENOENT);
  else
    opened = platform::open_with_default_application(std::string(path));
  if (!opened) return fail("No se pudo abrir: " + io_error_text(opened.error()));
  return {};
}

Result<void> open_in_terminal(const platform::PathMap& drives, std::string_view path) {
  // An existing non-folder opens its parent folder in the terminal; when mapping or stat fails,
  // the path is kept and posix_of reports the error.
  std::string_view folder = path;
  if (auto posix = drives.to_posix(path)) {
    const auto stat = platform::stat_path(*posix, platform::FollowLinks::kYes);
    if (stat && stat->kind != platform::FileKind::kDirectory) {
      if (const auto parent = winpath::parent(path); parent && !parent->empty()) folder = *parent;
    }
  }
  auto opened = posix_of(drives, folder).and_then(platform::open_terminal);
  if (!opened) return fail("No se pudo abrir terminal: " + io_error_text(opened.error()));
  return {};
}

Result<void> open_in_vscode(const platform::PathMap& drives, std::string_view path) {
  auto opened = posix_of(drives, path).and_then(platform::open_in_code);
  if (!opened) return fail("No se pudo abrir VS Code: " + io_error_text(opened.error()));
  return {};
}

Result<void> show_properties(const platform::PathMap& drives, std::string_view path) {
  auto shown = posix_of(drives, path).and_then(platform::show_item_properties);
  if (!shown) return fail("Error al abrir propiedades: " + io_error_text(shown.error()));
  return {};
}

Result<void> watch_directory(WatcherManager& watchers, const platform::PathMap& drives,
                             const std::string& pane_id, const std::string& path,
                             WatcherManager::Emit emit) {
  // A virtual location stops any watch the pane had and succeeds without starting a new one.
  if (is_virtual_location(path)) {
    watchers.unwatch(pane_id);
    return {};
  }
  return watchers.watch(drives, pane_id, path, std::move(emit));
}

}  // namespace olvane::fs
