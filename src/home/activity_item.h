// ActivityItem: one entry of the home view's two lists (recent downloads and
// recently used items), the routines both scans share to build one, the
// names the home view never shows, folder labels and the JSON form.
//
// `activity_item_from_path` and `has_zone_identifier` read the disk and block
// (blocking pool); the rest is pure and may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "json/writer.h"
#include "platform/path_map.h"

namespace olvane::home {

// Where an item came from.
inline constexpr std::string_view kSourceDownloadsFolder = "downloads-folder";
inline constexpr std::string_view kSourceZoneId = "zone-id";
inline constexpr std::string_view kSourceRecent = "windows-recent";

struct ActivityItem {
  fs::FileEntry entry;
  std::string parent_dir;    // the entry's own path when it has no parent
  std::string folder_label;  // folder_label(parent_dir)
  std::int64_t activity_ms = 0;
  std::string_view source;  // one of the kSource texts
};

// The key under which a scan keeps a path: the whole path fully lower-cased.
[[nodiscard]] std::string activity_key(std::string_view path);

// True for names the home view never shows, compared with A-Z lowered: empty,
// "~$..." (office lock files), dot names, "thumbs.db", "desktop.ini", and the
// extensions tmp, lnk, ini, part, download, crdownload, opdownload.
[[nodiscard]] bool is_ignored_activity_file(std::string_view name);

// The label the home view shows for a folder: "D:\" for a drive root, else
// the last component, with the standard folders in Spanish ("Downloads" ->
// "Descargas", "music" -> "Música"); "C:\Projects" -> "Projects".
[[nodiscard]] std::string folder_label(std::string_view folder);

// The item of `path`, from the metadata of its target (links followed);
// none when that cannot be read. Hidden and system are false, times before
// 1970 are 0. activity_ms is `activity_ms` when above 0, else the later of
// the target's modification and creation times.
[[nodiscard]] std::optional<ActivityItem> activity_item_from_path(const platform::PathMap& drives,
                                                                  std::string_view path,
                                                                  std::int64_t activity_ms,
                                                                  std::string_view source);

// The item of a listed entry, kept as listed.
[[nodiscard]] ActivityItem activity_item_from_entry(fs::FileEntry entry, std::int64_t activity_ms,
                                                    std::string_view source);

// Whether the file carries the downloaded-from-the-internet mark.
[[nodiscard]] bool has_zone_identifier(const platform::PathMap& drives, std::string_view path);

// The later of an entry's modification and creation times.
[[nodiscard]] std::int64_t latest_time(const fs::FileEntry& entry);

// {"entry":{...},"parent_dir":"...","folder_label":"...","activity_ms":N,"source":"..."}
void write_activity_item(json::Writer& writer, const ActivityItem& item);
// "name":[items...], inside an object being written.
void write_activity_items(json::Writer& writer, std::string_view name,
                          const std::vector<ActivityItem>& items);

}  // namespace olvane::home
