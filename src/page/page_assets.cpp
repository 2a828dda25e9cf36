/*
 * Answers requests for the embedded page. serve_page_asset first cuts query and fragment off the
 * target and percent-decodes it. resolve then picks an asset through PageAssetTable, and
 * decompress expands its Brotli bytes into a buffer of the stored decoded length. The table's keys
 * are views of each asset's own path, so the asset list must outlive the table. mime_for_path is a
 * separate lookup by extension; a served asset takes its content type from its own record instead.
 */
#include "page/page_assets.h"

#include <brotli/decode.h>

#include <array>
#include <boost/url/pct_string_view.hpp>
#include <utility>

namespace olvane::page {
namespace {

constexpr std::string_view kIndexPage = "index.html";

struct MimeByExtension {
  std::string_view extension;
  std::string_view mime;
};

// Searched in order by mime_for_path; every extension here is lower-case, because
// equals_ascii_lower folds only the request side, so "LOGO.PNG" matches "png".
constexpr std::array kMimeTypes = {
    MimeByExtension{"html", "text/html; charset=utf-8"},
    MimeByExtension{"htm", "text/html; charset=utf-8"},
    MimeByExtension{"js", "text/javascript; charset=utf-8"},
    MimeByExtension{"mjs", "text/javascript; charset=utf-8"},
    MimeByExtension{"css", "text/css; charset=utf-8"},
    MimeByExtension{"json", "application/json"},
    MimeByExtension{"map", "application/json"},
    MimeByExtension{"txt", "text/plain; charset=utf-8"},
    MimeByExtension{"png", "image/png"},
    MimeByExtension{"jpg", "image/jpeg"},
    MimeByExtension{"jpeg", "image/jpeg"},
    MimeByExtension{"gif", "image/gif"},
    MimeByExtension{"webp", "image/webp"},
    MimeByExtension{"svg", "image/svg+xml"},
    MimeByExtension{"ico", "image/x-icon"},
    MimeByExtension{"woff2", "font/woff2"},
    MimeByExtension{"woff", "font/woff"},
    MimeByExtension{"ttf", "font/ttf"},
    MimeByExtension{"wasm", "application/wasm"},
};

// Only ASCII letters of `text` are folded; other bytes, UTF-8 included, must match `lower`
// exactly.
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The path part of a request target, percent-decoded; empty when the escapes
// are malformed, which leads to the page itself.
std::string decoded_path(std::string_view target) {
  // For example "/a%20b.js?v=1#x" is cut to "/a%20b.js" and decodes to "/a b.js".
  target = target.substr(0, target.find_first_of("?#"));
  const auto encoded = boost::urls::make_pct_string_view(target);
  if (!encoded) return {};
  return encoded->decode();
}

const PageAsset* resolve(const PageAssetTable& table, std::string path) {
  // Stored paths have no leading slash, so one is dropped; "/" becomes empty and so the index
  // page.
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = kIndexPage;
  if (const PageAsset* asset = table.find(path)) return asset;
  // "/about" tries "about", then "about.html", then "about/index.html", and only then the index
  // page.
  if (const PageAsset* asset = table.find(path + ".html")) return asset;
  if (const PageAsset* asset = table.find(path + "/index.html")) return asset;
  return table.find(kIndexPage);
}

std::optional<std::string> decompress(const PageAsset& asset) {
  // decoded_size carries the buffer's capacity in and the written length out. Anything but
  // success, or a length other than asset.size, yields no body.
  std::string body(asset.size, '\0');
  std::size_t decoded_size = body.size();
  const auto result = BrotliDecoderDecompress(asset.brotli_size, asset.brotli, &decoded_size,
                                              reinterpret_cast<std::uint8_t*>(body.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
  return body;
}

}  // namespace

PageAssetTable::PageAssetTable(std::span<const PageAsset> assets) {
  by_path_.reserve(assets.size());
  // emplace keeps the first asset when two share a path.
  for (const PageAsset& asset : assets) by_path_.emplace(asset.path, &asset);
}

const PageAsset* PageAssetTable::find(std::string_view path) const {
  const auto found = by_path_.find(path);
  return found == by_path_.end() ? nullptr : found->second;
}

std::string_view mime_for_path(std::string_view path) {
  const auto slash = path.rfind('/');
  // Only the last component is examined, so "v1.2/readme" has no extension and gets octet-stream.
  // "archive.tar.gz" yields "gz", which is not listed.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const std::string_view extension = name.substr(dot + 1);
  for (const MimeByExtension& entry : kMimeTypes) {
    if (equals_ascii_lower(extension, entry.extension)) return entry.mime;
  }
  return "application/octet-stream";
}

std::optional<ServedAsset> serve_page_asset(const PageAssetTable& table,
                                            std::string_view request_target) {
  const PageAsset* asset = resolve(table, decoded_path(request_target));
  if (asset == nullptr) return std::nullopt;
  auto body = decompress(*asset);
  if (!body) return std::nullopt;
  return ServedAsset{std::move(*body), asset->mime};
}

}  // namespace olvane::page
