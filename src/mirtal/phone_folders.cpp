#include "mirtal/phone_folders.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>

#include "cloud/cloud_item_fields.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/phone_api.h"
#include "platform/text_case.h"
#include "platform/utf8.h"
#include "preview/preview_tables.h"
#include "preview/query_param.h"
#include "search_records/index_status.h"
#include "search_records/match_fold.h"

namespace olvane::mirtal {
namespace {

constexpr std::string_view kRootPath = "mirtal://root";
constexpr std::string_view kAllPath = "mirtal://all";
constexpr std::string_view kCategoryPrefix = "mirtal://cat/";
constexpr std::string_view kFilePrefix = "mirtal://file/";

std::uint64_t micros_since(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
}

// Clamps at the uint64 maximum rather than wrapping, so summed sizes of huge files cannot come out
// small.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

std::string normalize_phone_path(std::string_view path) {
  std::string_view trimmed = platform::trim_unicode_whitespace(path);
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  return std::string(trimmed);
}

fs::FileEntry file_entry(const ManifestFile& file) {
  fs::FileEntry entry;
  entry.name = file.name;
  // A file's path is its manifest id placed after kFilePrefix, not its path on the phone.
  entry.path = std::string(kFilePrefix) + file.id;
  entry.size = file.size_bytes;
  entry.modified_ms = file.last_modified_ms;
  entry.extension = fs::lowercase_extension(file.name, false);
  entry.category = fs::category_from_extension(entry.extension, false);
  return entry;
}

fs::FileEntry folder_entry(std::string name, std::string path, std::uint64_t size,
                           std::int64_t modified_ms) {
  fs::FileEntry entry;
  entry.name = std::move(name);
  entry.path = std::move(path);
  entry.is_dir = true;
  entry.size = size;
  entry.modified_ms = modified_ms;
  entry.category = fs::Category::kFolder;
  return entry;
}

struct CategoryTotals {
  std::uint64_t count = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
};

std::vector<fs::FileEntry> root_entries(const Manifest& manifest) {
  // An empty manifest yields no entries at all, not even the all-files folder.
  if (manifest.files.empty()) return {};
  // std::map groups the files by category in name order.
  std::map<std::string, CategoryTotals> categories;
  std::uint64_t all_size = 0;
  // Starting at the lowest int64 lets the all-files date be the true maximum, even when times are
  // negative.
  std::int64_t all_modified = std::numeric_limits<std::int64_t>::min();
  for (const ManifestFile& file : manifest.files) {
    CategoryTotals& totals = categories[file.category];
    ++totals.count;
    totals.size = saturating_add(totals.size, file.size_bytes);
    totals.modified_ms = std::max(totals.modified_ms, file.last_modified_ms);
    all_size = saturating_add(all_size, file.size_bytes);
    all_modified = std::max(all_modified, file.last_modified_ms);
  }
  std::vector<fs::FileEntry> entries;
  // The root always starts with the all-files folder, followed by one folder per category, each
  // name ending in its count, as in "<category> (3)".
  entries.push_back(
      folder_entry("Todos los archivos (" + std::to_string(manifest.files.size()) + ")",
                   std::string(kAllPath), all_size, all_modified));
  for (const auto& [category, totals] : categories)
    entries.push_back(
        folder_entry(category + " (" + std::to_string(totals.count) + ")",
                     std::string(kCategoryPrefix) + preview::percent_encode_all(category),
                     totals.size, totals.modified_ms));
  return entries;
}

}  // namespace

runtime::Task<Result<fs::RemoteListing>> list_phone_folder(MirtalManager manager, std::string path,
                                                           std::string sort_by,
                                                           std::string sort_dir,
                                                           bool force_refresh) {
  const auto started = std::chrono::steady_clock::now();
  const auto session = clone_session(manager);
  if (!session) co_return fail("Conecta tu móvil Mirtal primero desde la barra lateral");
  // An empty cache triggers a fetch, so a phone with no files refetches on every listing.
  if (force_refresh || manifest_snapshot(manager)->files.empty()) {
    auto fetched = co_await fetch_manifest(manager);
    if (!fetched) co_return tl::unexpected(std::move(fetched.error()));
  }
  const std::string normalized = normalize_phone_path(path);
  const bool descending = fs::is_descending(sort_dir);
  const ManifestSnapshot manifest = manifest_snapshot(manager);

  fs::RemoteListing remote;
  remote.breadcrumbs.push_back({"Móvil · " + session->device, std::string(kRootPath)});
  std::vector<fs::FileEntry>& entries = remote.listing.entries;
  if (normalized == "mirtal:" || normalized == kRootPath) {
    entries = root_entries(*manifest);
  } else if (normalized == kAllPath) {
    for (const ManifestFile& file : manifest->files) entries.push_back(file_entry(file));
    remote.breadcrumbs.push_back({"Todos los archivos", std::string(kAllPath)});
  } else if (normalized.size() > kCategoryPrefix.size() &&
             normalized.starts_with(kCategoryPrefix)) {
    // The decoded text is made valid UTF-8 before it is compared with the manifest categories; the
    // breadcrumb keeps the encoded, normalized path.
    const std::string category = platform::sanitize_utf8(
        preview::percent_decode(std::string_view(normalized).substr(kCategoryPrefix.size())));
    for (const ManifestFile& file : manifest->files)
      if (file.category == category) entries.push_back(file_entry(file));
    remote.breadcrumbs.push_back({category, normalized});
  } else {
    for (const ManifestFile& file : manifest->files) entries.push_back(file_entry(file));
  }
  cloud::sort_remote_entries(entries, sort_by, descending);

  fs::DirListing& listing = remote.listing;
  listing.path = normalized;
  // The parent is the breadcrumb before the last one; at the root there is only the device crumb,
  // so there is no parent.
  if (remote.breadcrumbs.size() > 1)
    listing.parent = remote.breadcrumbs[remote.breadcrumbs.size() - 2].path;
  for (const fs::FileEntry& entry : entries) {
    // Counts folders and files separately; sizes are added with saturation.
    ++(entry.is_dir ? listing.total_dirs : listing.total_files);
    listing.total_size = saturating_add(listing.total_size, entry.size);
  }
  listing.elapsed_us = micros_since(started);
  co_return remote;
}

search::SearchResult search_phone_manifest(const MirtalManager& manager, std::string_view query) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> terms;
  // Each word is folded with fold_for_match so it can be compared against the manifest's folded
  // texts.
  for (const std::string_view word : platform::split_unicode_whitespace(query))
    terms.push_back(search::fold_for_match(word));
  const ManifestSnapshot manifest = manifest_snapshot(manager);
  search::SearchResult result;
  result.indexed_count = manifest->files.size();
  result.engine = search::kEnginePhone;
  // Stops once kMaxPhoneSearchHits hits are kept; folded is indexed alongside files.
  for (std::size_t i = 0; i < manifest->files.size() && result.items.size() < kMaxPhoneSearchHits;
       ++i) {
    const FoldedManifestTexts& folded = manifest->folded[i];
    // A file matches when every term appears in its folded name, path or category. With no terms
    // all_of is true, so an empty query matches every file up to the cap.
    const bool matches = std::all_of(terms.begin(), terms.end(), [&](const std::string& term) {
      return folded.name.find(term) != std::string::npos ||
             folded.path.find(term) != std::string::npos ||
             folded.category.find(term) != std::string::npos;
    });
    if (!matches) continue;
    const ManifestFile& file = manifest->files[i];
    const fs::FileEntry entry = file_entry(file);
    search::SearchHit hit;
    hit.name = file.name;
    hit.path = entry.path;
    hit.parent = std::string(kCategoryPrefix) + preview::percent_encode_all(file.category);
    hit.size = file.size_bytes;
    hit.modified_ms = file.last_modified_ms;
    hit.extension = entry.extension;
    hit.category = entry.category;
    // The score is 150 when the query is empty or the folded name starts with the first term, and
    // 90 otherwise.
    hit.score = terms.empty() || folded.name.starts_with(terms.front()) ? 150 : 90;
    result.items.push_back(std::move(hit));
  }
  // total_matches counts only the hits kept, so it never exceeds the cap.
  result.total_matches = result.items.size();
  result.elapsed_us = micros_since(started);
  return result;
}

}  // namespace olvane::mirtal
