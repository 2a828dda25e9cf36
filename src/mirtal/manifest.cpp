/*
 * Builds and reads the immutable manifest snapshots kept in manager.manifest. make_manifest folds
 * each file's search texts once. Readers copy the shared pointer under a shared lock, then scan
 * the snapshot without holding it.
 */
#include "mirtal/manifest.h"

#include <mutex>
#include <shared_mutex>

#include "mirtal/mirtal_manager.h"
#include "platform/text_case.h"
#include "search_records/match_fold.h"

namespace olvane::mirtal {

ManifestSnapshot make_manifest(std::vector<ManifestFile> files) {
  auto manifest = std::make_shared<Manifest>();
  manifest->folded.reserve(files.size());
  for (const ManifestFile& file : files) {
    // Pushed in file order, so folded[i] belongs to files[i].
    manifest->folded.push_back({search::fold_for_match(file.name),
                                search::fold_for_match(file.path),
                                search::fold_for_match(file.category)});
  }
  manifest->files = std::move(files);
  return manifest;
}

ManifestSnapshot manifest_snapshot(const MirtalManager& manager) {
  std::shared_lock lock(manager.manifest->mutex);
  // Only the pointer is copied, so the snapshot stays alive after a fetch replaces it.
  return manager.manifest->value;
}

std::optional<std::string> parse_phone_file_id(std::string_view path) {
  constexpr std::string_view kPrefix = "mirtal://file/";
  std::string_view rest = platform::trim_unicode_whitespace(path);
  if (!rest.starts_with(kPrefix)) return std::nullopt;
  rest.remove_prefix(kPrefix.size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

std::optional<ManifestFile> find_manifest_file(const MirtalManager& manager, std::string_view id) {
  const ManifestSnapshot manifest = manifest_snapshot(manager);
  for (const ManifestFile& file : manifest->files)
    if (file.id == id) return file;
  return std::nullopt;
}

}  // namespace olvane::mirtal
