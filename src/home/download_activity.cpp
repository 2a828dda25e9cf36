/*
 * Gathers recently arrived files from several places into one ActivityMap keyed by lower-cased
 * path, then keeps the newest. collect_download_activity visits the Downloads known folder, the
 * OneDrive subfolders, Desktop and Documents, and last the search index. A key already present is
 * never replaced, so for a duplicate path the earlier place wins and keeps its source tag. The
 * scanned set stops a folder whose path turns up twice, compared case-insensitively, from being
 * listed twice. One steady-clock deadline covers the whole run, so a slow step shortens later ones
 * instead of failing.
 */
#include "home/download_activity.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

#include "platform/directory_reader.h"
#include "platform/download_origin.h"
#include "platform/file_stat.h"
#include "platform/known_folders.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"
#include "search/search_index.h"
#include "search_records/index_status.h"

namespace olvane::home {
namespace {

using Clock = std::chrono::steady_clock;

// Subfolders of a download folder that are never entered (whole names, A-Z
// lowered): tool caches, build output, system folders.
constexpr std::array<std::string_view, 21> kSkippedSubfolders = {".git",
                                                                 ".venv",
                                                                 "cache",
                                                                 "winsxs",
                                                                 ".cargo",
                                                                 "target",
                                                                 "appdata",
                                                                 ".rustup",
                                                                 ".gradle",
                                                                 "windows",
                                                                 ".android",
                                                                 "gpucache",
                                                                 "code cache",
                                                                 "programdata",
                                                                 "windowsapps",
                                                                 "__pycache__",
                                                                 "$recycle.bin",
                                                                 "node_modules",
                                                                 "program files",
                                                                 "program files (x86)",
                                                                 "system volume information"};

// The download, desktop and documents folders that a OneDrive client keeps.
enum class OneDriveScan { kDownloads, kZone };
// Both the Spanish and the English names are tried; each one that is readable and not already
// scanned is visited, in array order.
struct OneDriveFolder {
  std::string_view name;
  OneDriveScan scan;
};
constexpr std::array<OneDriveFolder, 6> kOneDriveFolders = {{
    {"Descargas", OneDriveScan::kDownloads},
    {"Downloads", OneDriveScan::kDownloads},
    {"Escritorio", OneDriveScan::kZone},
    {"Desktop", OneDriveScan::kZone},
    {"Documentos", OneDriveScan::kZone},
    {"Documents", OneDriveScan::kZone},
}};

// One listed folder, hidden entries left out, with the raw names the file
// system holds so that each entry can be reached again whatever its bytes.
struct FolderListing {
  // Both folder strings end with their separator, so entry() and posix_path() can append a name
  // directly.
  std::string windows_folder;  // ends with "\"
  std::string posix_folder;    // ends with "/"
  std::vector<platform::DirEntry> items;

  [[nodiscard]] fs::FileEntry entry(const platform::DirEntry& item) const {
    return fs::entry_from_listing(windows_folder, item);
  }
  [[nodiscard]] std::string posix_path(const platform::DirEntry& item) const {
    return posix_folder + item.name;
  }
};

// Yields none when the Windows path has no POSIX mapping or the directory cannot be read; an empty
// folder still gives a listing with no items.
std::optional<FolderListing> list_folder(const platform::PathMap& drives, std::string_view folder) {
  FolderListing listing;
  listing.windows_folder = std::string(folder);
  if (listing.windows_folder.empty() || listing.windows_folder.back() != '\\')
    listing.windows_folder += '\\';
  auto posix = drives.to_posix(listing.windows_folder);
  if (!posix) return std::nullopt;
  listing.posix_folder = std::move(*posix);
  if (listing.posix_folder.back() != '/') listing.posix_folder += '/';
  platform::ReadOptions options;
  // Hidden entries are dropped at the read, so neither the file scans nor the subfolder choice
  // ever see them.
  options.include_hidden = false;
  auto items = platform::read_directory(listing.posix_folder, options);
  if (!items) return std::nullopt;
  listing.items = std::move(*items);
  return listing;
}

// A whole-name match after A-Z lowering: "Node_Modules" is skipped, "node_modules_old" is not.
bool is_skipped_subfolder(std::string_view name) {
  const std::string lower = platform::ascii_lower(name);
  return std::find(kSkippedSubfolders.begin(), kSkippedSubfolders.end(), lower) !=
         kSkippedSubfolders.end();
}

// Links are followed, so a link whose target cannot be stat'ed counts as unreadable; this is the
// existence test for the OneDrive folders.
bool metadata_readable(const platform::PathMap& drives, std::string_view path) {
  const auto posix = drives.to_posix(path);
  return posix && platform::stat_path(*posix, platform::FollowLinks::kYes).has_value();
}

// Keeps the `count` most recently modified entries, newest first.
void keep_newest(std::vector<const platform::DirEntry*>& entries, std::size_t count) {
  // partial_sort orders only the first `kept` pointers: with 50 subfolders and count 20, the 20
  // newest come first and the other 30 are cut. With fewer than count entries, all are kept,
  // sorted.
  const std::size_t kept = std::min(count, entries.size());
  std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kept),
                    entries.end(), [](const platform::DirEntry* a, const platform::DirEntry* b) {
                      return a->stat.modified_ms > b->stat.modified_ms;
                    });
  entries.resize(kept);
}

std::int64_t latest_time(const platform::DirEntry& item) {
  return std::max(item.stat.modified_ms, item.stat.created_ms);
}

void add_downloaded_file(const FolderListing& listing, const platform::DirEntry& item,
                         ActivityMap& items) {
  // Ignored names are dropped before the key is built. A key already present is left alone, so the
  // first place that found a path keeps its item.
  if (is_ignored_activity_file(item.name)) return;
  fs::FileEntry entry = listing.entry(item);
  std::string key = activity_key(entry.path);
  if (items.contains(key)) return;
  items.emplace(std::move(key), activity_item_from_entry(std::move(entry), latest_time(item),
                                                         kSourceDownloadsFolder));
}

// The known folder comes back in POSIX form and is mapped to Windows form; none when either step
// fails.
std::optional<std::string> windows_known_folder(const platform::PathMap& drives,
                                                platform::KnownFolder folder) {
  const auto posix = platform::known_folder_path(folder);
  if (!posix) return std::nullopt;
  return drives.to_windows(*posix);
}

// Owned copies of an index entry's name and path, so they stay usable after the reader lock is
// released.
struct IndexCandidate {
  std::string name;
  std::string path;
  std::int64_t modified_ms = 0;
};

// The 120 newest files of the index, newest first; none when no index is
// loaded. The reader lock is held for this selection only.
std::vector<IndexCandidate> newest_index_files(const search::SearchEngine& search) {
  std::shared_lock lock(search.index->mutex);
  const search::SearchIndex& index = search.index->value;
  const auto newer = [](const search::IndexEntry* a, const search::IndexEntry* b) {
    return a->modified_ms > b->modified_ms;
  };
  // A heap whose top is the oldest entry kept.
  std::vector<const search::IndexEntry*> kept;
  // One spare slot, because an entry is pushed before the oldest is popped.
  kept.reserve(kIndexCandidates + 1);
  for (const search::IndexEntry& entry : index.entries) {
    // Directories and entries without a positive modification time never become candidates.
    if (entry.is_dir || entry.modified_ms <= 0) continue;
    // Once the heap is full, an entry no newer than the oldest kept cannot get in, which saves the
    // push and pop for most entries.
    if (kept.size() == kIndexCandidates && entry.modified_ms <= kept.front()->modified_ms) continue;
    kept.push_back(&entry);
    std::push_heap(kept.begin(), kept.end(), newer);
    if (kept.size() > kIndexCandidates) {
      std::pop_heap(kept.begin(), kept.end(), newer);
      kept.pop_back();
    }
  }
  // Sorting the heap's contents puts the candidates newest first.
  std::sort(kept.begin(), kept.end(), newer);
  std::vector<IndexCandidate> candidates;
  candidates.reserve(kept.size());
  for (const search::IndexEntry* entry : kept) {
    candidates.push_back({std::string(search::index_entry_name(index, *entry)),
                          search::index_entry_path(index, *entry), entry->modified_ms});
  }
  return candidates;
}

// Expects a lower-cased key. The separators on both sides require a whole folder component with
// something below it: "c:\downloads\a.zip" matches, "c:\mydownloads\a.zip" does not.
bool is_under_download_folder(std::string_view key) {
  return key.find("\\downloads\\") != std::string_view::npos ||
         key.find("\\descargas\\") != std::string_view::npos;
}

void add_index_files(const platform::PathMap& drives, const search::SearchEngine& search,
                     Clock::time_point deadline, std::int64_t since_ms, ActivityMap& items) {
  // Caps how many files outside download folders have their mark read, since each check touches
  // the disk.
  std::size_t zone_checks = 0;
  for (const IndexCandidate& candidate : newest_index_files(search)) {
    // Candidates come newest first, so stopping at the deadline drops only the oldest ones.
    if (Clock::now() > deadline) return;
    if (is_ignored_activity_file(candidate.name)) continue;
    std::string key = activity_key(candidate.path);
    if (items.contains(key)) continue;
    std::string_view source = kSourceDownloadsFolder;
    if (!is_under_download_folder(key)) {
      // Files in a download folder are taken at any age; the others must fall within the window
      // and the check budget. The counter rises before the check, so a file without the mark still
      // uses up one check.
      if (candidate.modified_ms < since_ms || zone_checks >= kIndexZoneChecks) continue;
      ++zone_checks;
      if (!has_zone_identifier(drives, candidate.path)) continue;
      source = kSourceZoneId;
    }
    // Metadata is read again from disk; a file that has gone since indexing yields none and is
    // skipped.
    auto item = activity_item_from_path(drives, candidate.path, candidate.modified_ms, source);
    if (item) items.emplace(std::move(key), std::move(*item));
  }
}

// Moves the items out of the map, so afterwards the map holds only moved-from values. For example,
// 30 items with limit 24 give the 24 newest.
std::vector<ActivityItem> newest_items(ActivityMap& items, std::size_t limit) {
  std::vector<ActivityItem> out;
  out.reserve(items.size());
  for (auto& [key, item] : items) out.push_back(std::move(item));
  const auto newer = [](const ActivityItem& a, const ActivityItem& b) {
    return a.activity_ms > b.activity_ms;
  };
  const std::size_t kept = std::min(limit, out.size());
  std::partial_sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kept), out.end(), newer);
  out.resize(kept);
  return out;
}

}  // namespace

// Top-level files are added before any subfolder is listed, so they survive an early deadline;
// subfolders of subfolders are never entered.
void scan_downloads_folder(const platform::PathMap& drives, std::string_view folder,
                           Clock::time_point deadline, ActivityMap& items) {
  const auto listing = list_folder(drives, folder);
  if (!listing) return;
  std::vector<const platform::DirEntry*> subfolders;
  for (const platform::DirEntry& item : listing->items) {
    if (!item.is_dir) {
      add_downloaded_file(*listing, item, items);
    } else if (!is_skipped_subfolder(item.name)) {
      subfolders.push_back(&item);
    }
  }
  keep_newest(subfolders, kDownloadSubfolders);
  for (const platform::DirEntry* subfolder : subfolders) {
    if (Clock::now() > deadline) return;
    const auto inner = list_folder(drives, listing->entry(*subfolder).path);
    if (!inner) continue;
    for (const platform::DirEntry& item : inner->items) {
      if (!item.is_dir) add_downloaded_file(*inner, item, items);
    }
  }
}

void scan_zone_id_folder(const platform::PathMap& drives, std::string_view folder,
                         std::int64_t since_ms, ActivityMap& items) {
  const auto listing = list_folder(drives, folder);
  if (!listing) return;
  std::vector<const platform::DirEntry*> recent;
  for (const platform::DirEntry& item : listing->items) {
    // Filtering comes before keep_newest, so the 35 slots go to eligible files only, and only
    // those get their mark read.
    if (!item.is_dir && item.stat.modified_ms >= since_ms && !is_ignored_activity_file(item.name))
      recent.push_back(&item);
  }
  keep_newest(recent, kZoneFilesExamined);
  for (const platform::DirEntry* examined : recent) {
    const platform::DirEntry& item = *examined;
    fs::FileEntry entry = listing->entry(item);
    std::string key = activity_key(entry.path);
    // The key test comes first, so a path already found elsewhere costs no mark read.
    if (items.contains(key) || !platform::has_download_origin(listing->posix_path(item))) continue;
    items.emplace(std::move(key),
                  activity_item_from_entry(std::move(entry), latest_time(item), kSourceZoneId));
  }
}

std::vector<ActivityItem> collect_download_activity(const platform::PathMap& drives,
                                                    const search::SearchEngine& search,
                                                    std::size_t limit) {
  // One deadline for the whole run. scan_zone_id_folder never consults it; the other steps check
  // it before each subfolder, known folder or index candidate.
  const Clock::time_point deadline = Clock::now() + kDownloadScanBudget;
  // Wall-clock time, compared with file times; the steady clock serves only the budget.
  const auto now_ms = static_cast<std::int64_t>(search::unix_now_ms());
  ActivityMap items;
  std::unordered_set<std::string> scanned;
  // insert().second is true only the first time a lower-cased folder path is seen.
  const auto is_new_folder = [&](std::string_view folder) {
    return scanned.insert(activity_key(folder)).second;
  };

  if (const auto downloads = windows_known_folder(drives, platform::KnownFolder::kDownloads);
      downloads && is_new_folder(*downloads)) {
    scan_downloads_folder(drives, *downloads, deadline, items);
  }

  if (const auto profile = windows_known_folder(drives, platform::KnownFolder::kProfile)) {
    const std::string onedrive = winpath::join(*profile, "OneDrive");
    // Probing the OneDrive folder first skips the six subfolder probes when it does not exist.
    if (metadata_readable(drives, onedrive)) {
      for (const OneDriveFolder& kept : kOneDriveFolders) {
        const std::string folder = winpath::join(onedrive, kept.name);
        if (!metadata_readable(drives, folder) || !is_new_folder(folder)) continue;
        if (kept.scan == OneDriveScan::kDownloads) {
          scan_downloads_folder(drives, folder, deadline, items);
        } else {
          scan_zone_id_folder(drives, folder, now_ms - kZoneFolderWindowMs, items);
        }
      }
    }
  }

  for (const platform::KnownFolder known :
       {platform::KnownFolder::kDesktop, platform::KnownFolder::kDocuments}) {
    if (Clock::now() > deadline) break;
    const auto folder = windows_known_folder(drives, known);
    if (folder && is_new_folder(*folder))
      scan_zone_id_folder(drives, *folder, now_ms - kZoneFolderWindowMs, items);
  }

  // The index pass runs last, so a path already found in a folder keeps that folder's source.
  add_index_files(drives, search, deadline, now_ms - kIndexWindowMs, items);
  return newest_items(items, limit);
}

}  // namespace olvane::home
