// The manifest: the list of files the phone shares, as the last successful
// fetch read it. It is kept as one immutable snapshot that a fetch replaces
// whole, so a reader copies the pointer under the lock and works on the
// snapshot without holding it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::mirtal {

struct MirtalManager;

struct ManifestFile {
  std::string id;  // never empty
  std::string name = "archivo";
  std::string path;
  std::uint64_t size_bytes = 0;
  std::int64_t last_modified_ms = 0;
  std::string mime_type = "application/octet-stream";
  std::string category = "Otros";
  std::string source_tag;
  std::string sha256;

  bool operator==(const ManifestFile&) const = default;
};

// The texts a search matches against, folded once when the manifest arrives.
struct FoldedManifestTexts {
  std::string name;
  std::string path;
  std::string category;
};

struct Manifest {
  std::vector<ManifestFile> files;
  std::vector<FoldedManifestTexts> folded;  // one per file, same order
};

using ManifestSnapshot = std::shared_ptr<const Manifest>;

// A snapshot of `files` with their folded texts.
[[nodiscard]] ManifestSnapshot make_manifest(std::vector<ManifestFile> files);

// The cached manifest; never null (empty when nothing was fetched).
[[nodiscard]] ManifestSnapshot manifest_snapshot(const MirtalManager& manager);

// The id of "mirtal://file/<id>" (trimmed; slashes around the id dropped;
// nothing decoded), or none.
[[nodiscard]] std::optional<std::string> parse_phone_file_id(std::string_view path);

// A copy of the first manifest entry whose id equals `id` byte for byte.
[[nodiscard]] std::optional<ManifestFile> find_manifest_file(const MirtalManager& manager,
                                                             std::string_view id);

}  // namespace olvane::mirtal
