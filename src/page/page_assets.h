// The page's files as embedded in the executable, and how a request for the
// page's own origin is answered from them.
//
// Each file is stored Brotli-compressed under its path relative to the built
// page ("index.html", "assets/index-3rZwFZKn.js") and decompressed on each
// request. The page is a single-page application, so a path that names no file
// is answered with "index.html" instead of an error. Nothing here blocks on I/O;
// the tables are read-only after construction and may be shared by any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace olvane::page {

// One embedded file. `size` is the length of the decompressed bytes.
struct PageAsset {
  std::string_view path;
  std::string_view mime;
  const unsigned char* brotli;
  std::size_t brotli_size;
  std::size_t size;
};

// Constant-time lookup over a fixed list of assets (which must outlive it).
class PageAssetTable {
 public:
  explicit PageAssetTable(std::span<const PageAsset> assets);

  // The asset stored under exactly `path` (no leading "/"), or null.
  [[nodiscard]] const PageAsset* find(std::string_view path) const;
  [[nodiscard]] std::size_t size() const { return by_path_.size(); }

 private:
  std::unordered_map<std::string_view, const PageAsset*> by_path_;
};

struct ServedAsset {
  std::string body;
  std::string_view mime;
};

// The content type for a file name, chosen by its extension (ASCII case
// ignored); "application/octet-stream" for anything unknown.
[[nodiscard]] std::string_view mime_for_path(std::string_view path);

// Answers a request target such as "/", "/assets/index-3rZwFZKn.js?v=1" or
// "/about". Query and fragment are ignored and the path is percent-decoded;
// then "<path>", "<path>.html", "<path>/index.html" and finally "index.html"
// are tried in turn. Empty only when even "index.html" is missing or the
// stored bytes do not decompress.
[[nodiscard]] std::optional<ServedAsset> serve_page_asset(const PageAssetTable& table,
                                                          std::string_view request_target);

// The table generated from the built page; defined by the olvane_page_assets
// library, which every executable that serves the page links.
const PageAssetTable& embedded_page_assets();

}  // namespace olvane::page
