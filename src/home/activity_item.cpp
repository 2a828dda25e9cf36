/*
 * Builds home-view activity items, decides which file names are hidden, labels each item's parent
 * folder and writes items as JSON. activity_item_from_path reads the target's metadata and passes
 * the entry to activity_item_from_entry. That function derives parent_dir first and then
 * folder_label from it, so the label always describes the stored parent.
 */
#include "home/activity_item.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/download_origin.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::home {
namespace {

struct Label {
  std::string_view component;
  std::string_view label;
};

// Matched against the A-Z lowered last component, so "DOWNLOADS" and "Downloads" both give
// "Descargas"; a component matching no entry is returned in its original case.
constexpr std::array<Label, 6> kFolderLabels = {{
    {"music", "Música"},
    {"videos", "Videos"},
    {"desktop", "Escritorio"},
    {"pictures", "Imágenes"},
    {"downloads", "Descargas"},
    {"documents", "Documentos"},
}};

constexpr std::array<std::string_view, 7> kIgnoredExtensions = {
    "tmp", "lnk", "ini", "part", "download", "crdownload", "opdownload"};

// Falls back to the path itself when winpath::parent finds no parent, so parent_dir is never empty
// for a non-empty path.
std::string parent_dir_of(std::string_view path) {
  const auto parent = winpath::parent(path);
  return std::string(parent ? *parent : path);
}

}  // namespace

std::string activity_key(std::string_view path) { return platform::to_lower_full(path); }

bool is_ignored_activity_file(std::string_view name) {
  if (name.empty()) return true;
  const std::string lower = platform::ascii_lower(name);
  // Checked on the lowered name, so "~$Report.docx" and ".gitignore" are both hidden.
  if (lower.starts_with("~$") || lower.starts_with('.')) return true;
  if (lower == "thumbs.db" || lower == "desktop.ini") return true;
  const auto extension = winpath::extension(lower);
  return extension && std::find(kIgnoredExtensions.begin(), kIgnoredExtensions.end(), *extension) !=
                          kIgnoredExtensions.end();
}

std::string folder_label(std::string_view folder) {
  // Trailing backslashes go first: "C:\Data\Downloads\" gives component "Downloads", then
  // "Descargas", and "D:\" shrinks to "D:", which the two-character check turns back into "D:\".
  std::string_view text = folder;
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  if (text.size() == 2 && text[1] == ':') return std::string(text) + '\\';
  const auto last = winpath::file_name(text);
  const std::string_view component = last ? *last : text;
  const std::string lower = platform::ascii_lower(component);
  for (const Label& entry : kFolderLabels) {
    if (lower == entry.component) return std::string(entry.label);
  }
  return std::string(component);
}

std::int64_t latest_time(const fs::FileEntry& entry) {
  return std::max(entry.modified_ms, entry.created_ms);
}

std::optional<ActivityItem> activity_item_from_path(const platform::PathMap& drives,
                                                    std::string_view path, std::int64_t activity_ms,
                                                    std::string_view source) {
  auto entry = fs::build_file_entry(drives, path, platform::FollowLinks::kYes);
  if (!entry) return std::nullopt;
  // A time of 0 or less counts as unknown; with activity_ms 0, modified 1000 and created 2000, the
  // item gets 2000.
  const std::int64_t when = activity_ms > 0 ? activity_ms : latest_time(*entry);
  return activity_item_from_entry(std::move(*entry), when, source);
}

ActivityItem activity_item_from_entry(fs::FileEntry entry, std::int64_t activity_ms,
                                      std::string_view source) {
  ActivityItem item;
  // parent_dir is taken before `entry` is moved from, because the move leaves entry.path
  // unspecified.
  item.parent_dir = parent_dir_of(entry.path);
  item.folder_label = folder_label(item.parent_dir);
  item.entry = std::move(entry);
  item.activity_ms = activity_ms;
  item.source = source;
  return item;
}

bool has_zone_identifier(const platform::PathMap& drives, std::string_view path) {
  const auto posix = drives.to_posix(path);
  return posix && platform::has_download_origin(*posix);
}

void write_activity_item(json::Writer& writer, const ActivityItem& item) {
  writer.begin_object().key("entry");
  fs::write_file_entry(writer, item.entry);
  writer.key("parent_dir").string(item.parent_dir);
  writer.key("folder_label").string(item.folder_label);
  writer.key("activity_ms").i64(item.activity_ms);
  writer.key("source").string(item.source).end_object();
}

void write_activity_items(json::Writer& writer, std::string_view name,
                          const std::vector<ActivityItem>& items) {
  writer.key(name).begin_array();
  for (const ActivityItem& item : items) write_activity_item(writer, item);
  writer.end_array();
}

}  // namespace olvane::home
