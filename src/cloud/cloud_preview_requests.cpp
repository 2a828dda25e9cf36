/*
 * Decides how a cloud item is previewed and builds the provider addresses for it. Classes come
 * from fixed extension lists or the MIME type. Content and thumbnail addresses are built on the
 * configured endpoint bases, with the id encoded as one path segment. The bearer check limits
 * which thumbnail addresses receive the token.
 */
#include "cloud/cloud_preview_requests.h"

#include <array>
#include <span>

#include "cloud/thumbnail_hosts.h"

namespace olvane::cloud {
namespace {

constexpr std::array<std::string_view, 7> kImageExtensions = {"png", "jpg",  "gif", "bmp",
                                                              "svg", "jpeg", "webp"};
constexpr std::array<std::string_view, 17> kTextExtensions = {
    "md",  "rs",  "ts",  "js",  "py",  "json", "html", "yaml", "toml",
    "txt", "tsx", "css", "xml", "csv", "yml",  "sql",  "log"};

bool listed(std::string_view extension, std::span<const std::string_view> names) {
  for (const std::string_view name : names)
    if (extension == name) return true;
  return false;
}

}  // namespace

PreviewClasses classify_preview(std::string_view extension, std::string_view mime) {
  // Either the extension or the MIME type is enough for a class, so "notes.txt" with type
  // "image/png" is both image and text.
  return {listed(extension, kImageExtensions) || mime.starts_with("image/"),
          extension == "pdf" || mime == "application/pdf",
          listed(extension, kTextExtensions) || mime.starts_with("text/")};
}

std::string content_url(const CloudEndpoints& endpoints, CloudProvider provider,
                        std::string_view id, bool google_native) {
  if (provider == CloudProvider::kOnedrive)
    return endpoints.graph + "/v1.0/me/drive/items/" + encode_id_segment(id) + "/content";
  const std::string file = endpoints.google_apis + "/drive/v3/files/" + encode_id_segment(id);
  return google_native ? file + "/export?mimeType=application/pdf" : file + "?alt=media";
}

std::string graph_thumbnail_url(const CloudEndpoints& endpoints, std::string_view id) {
  return endpoints.graph + "/v1.0/me/drive/items/" + encode_id_segment(id) +
         "/thumbnails/0/medium/content";
}

std::string drive_thumbnail_size(std::string url) {
  // Only an exact final "=s220" is changed; any other size or ending is left as it is.
  if (url.ends_with("=s220")) url.replace(url.size() - 5, 5, "=s360");
  return url;
}

bool thumbnail_gets_bearer(std::string_view url, const CloudEndpoints& endpoints) {
  // In plain-http test runs, only addresses under the Drive API base followed by '/' qualify, so a
  // host that merely begins with the base's text does not match.
  if (endpoints.plain_http && url.starts_with(endpoints.google_apis + "/")) return true;
  return is_google_https_address(url);
}

}  // namespace olvane::cloud
