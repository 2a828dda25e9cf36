/*
 * Loads the recently-used bookmark list with GLib's GBookmarkFile. It keeps each bookmark whose
 * URI converts to a local file name, paired with its modification time in milliseconds. A
 * unique_ptr with a g_bookmark_file_free deleter frees the bookmark file on every return path.
 */
#include <glib.h>

#include <memory>

#include "platform/glib_owned.h"
#include "platform/known_folders.h"
#include "platform/recent_files.h"

namespace olvane::platform {
namespace {

struct BookmarkFileFree {
  void operator()(GBookmarkFile* file) const { g_bookmark_file_free(file); }
};

// Seconds times 1000 plus microseconds over 1000: 1.5 s after the epoch gives 1000 + 500 = 1500.
// Non-positive results become 0.
std::int64_t modified_ms_of(GBookmarkFile* file, const gchar* uri) {
  GDateTime* modified = g_bookmark_file_get_modified_date_time(file, uri, nullptr);
  if (modified == nullptr) return 0;
  const std::int64_t ms = static_cast<std::int64_t>(g_date_time_to_unix(modified)) * 1000 +
                          g_date_time_get_microsecond(modified) / 1000;
  return ms > 0 ? ms : 0;
}

}  // namespace

// Appends the list's name to the kLocalAppData folder; nullopt when there is none.
std::optional<std::string> recent_files_list_path() {
  const auto data_home = known_folder_path(KnownFolder::kLocalAppData);
  if (!data_home) return std::nullopt;
  return *data_home + "/recently-used.xbel";
}

std::optional<std::vector<RecentFile>> read_recent_files(const std::string& xbel_path) {
  std::unique_ptr<GBookmarkFile, BookmarkFileFree> file(g_bookmark_file_new());
  // Errors are not collected; a missing or unparsable file gives nullopt.
  if (!g_bookmark_file_load_from_file(file.get(), xbel_path.c_str(), nullptr)) return std::nullopt;
  gsize count = 0;
  GStrv uris(g_bookmark_file_get_uris(file.get(), &count));
  std::vector<RecentFile> files;
  files.reserve(count);
  for (gsize i = 0; i < count; ++i) {
    const gchar* uri = uris.get()[i];
    // A URI that is not a local file gives null and is skipped.
    GText path(g_filename_from_uri(uri, nullptr, nullptr));
    if (!path) continue;
    files.push_back({path.get(), modified_ms_of(file.get(), uri)});
  }
  return files;
}

}  // namespace olvane::platform
