// Previews of cloud files, fetched into memory and never written to disk.
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_item_fields.h"
#include "cloud/cloud_manager.h"
#include "cloud/cloud_path.h"
#include "cloud/cloud_preview_requests.h"
#include "platform/random.h"
#include "platform/utf8.h"

namespace olvane::cloud {
namespace {

// The most bytes a text preview fetches. The Range header asks for bytes 0-262143, exactly this
// many, and the body is cut here as well.
constexpr std::uint64_t kTextBytes = 262'144;
// 20 MiB. Non-text items whose listed size is larger are shown by name only, and other bodies are
// cut at this size.
constexpr std::uint64_t kDownloadLimit = 20ull << 20;
constexpr std::string_view kTooLargeNote = " (En la nube · >20 MB, usa Abrir en navegador)";

struct PreviewedItem {
  std::string name;
  std::string mime_type = "application/octet-stream";
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;
};

PreviewedItem item_of(const NodeMap& nodes, const CloudLocation& location) {
  const auto found = nodes.find({location.provider, location.item_id});
  // An item missing from the node map is shown under its id as its name, with octet-stream as its
  // type and zero size and time.
  if (found == nodes.end()) return {location.item_id};
  const CloudNode& node = found->second;
  return {node.name, node.mime_type, node.size, node.modified_ms};
}

// A preview key: a version 4 UUID as 32 hex digits.
std::string new_preview_key() {
  std::string key = platform::uuid_v4();
  std::erase(key, '-');
  return key;
}

preview::FilePreview base_preview(std::string path, const PreviewedItem& item, std::string mime) {
  preview::FilePreview made;
  made.path = std::move(path);
  made.name = item.name;
  made.size = item.size;
  made.modified_ms = item.modified_ms;
  made.mime = std::move(mime);
  return made;
}

// A file shown only by its name and type: too large to fetch, or fetched
// and of no previewable class.
preview::FilePreview binary_preview(std::string path, const PreviewedItem& item, std::string mime,
                                    bool too_large) {
  if (too_large) mime += kTooLargeNote;
  return base_preview(std::move(path), item, std::move(mime));
}

preview::FilePreview text_preview(std::string path, const PreviewedItem& item, std::string mime,
                                  const std::string& extension, const net::HttpResponse& reply) {
  preview::FilePreview made = base_preview(std::move(path), item, std::move(mime));
  made.kind = extension == "md" ? preview::PreviewKind::kMarkdown : preview::PreviewKind::kText;
  // Takes the larger of the listed size and the bytes received, so an item listed with size 0
  // still shows how much arrived.
  made.size = std::max<std::uint64_t>(item.size, reply.body.size());
  if (!extension.empty()) made.language = extension;
  made.text_content = platform::sanitize_utf8(reply.body);
  // A text preview is marked truncated when the listed size passes the text limit or the transport
  // cut the body.
  made.truncated = item.size > kTextBytes || reply.truncated;
  return made;
}

}  // namespace

runtime::Task<Result<preview::FilePreview>> CloudManager::preview_file(
    std::string path, std::string ram_origin) const {
  const std::optional<CloudLocation> location = parse_cloud_path(path);
  if (!location) co_return fail("Ruta en la nube inválida");
  Result<std::string> token = co_await access_token(location->provider);
  if (!token) co_return tl::unexpected(std::move(token.error()));
  PreviewedItem item;
  {
    // The node is copied out under a shared lock, so no lock is held across the awaits below.
    std::shared_lock lock(nodes->mutex);
    item = item_of(nodes->value, *location);
  }
  const std::string extension = file_extension_lower(item.name);
  // Google-native documents are fetched through the export address as PDF, so they are classified
  // and kept as application/pdf.
  const bool native = location->provider == CloudProvider::kGdrive &&
                      item.mime_type.starts_with(kGoogleNativePrefix);
  const std::string mime = native ? std::string("application/pdf") : item.mime_type;
  const PreviewClasses classes = classify_preview(extension, mime);
  // Only non-text items are refused by size. A text item is always fetched, since its body is cut
  // at kTextBytes.
  if (!classes.text && item.size > kDownloadLimit)
    co_return binary_preview(std::move(path), item, mime, true);

  net::HttpRequest request;
  request.url = content_url(*endpoints, location->provider, location->item_id, native);
  request.headers = {{"Authorization", "Bearer " + *token}};
  // Native exports get no Range header; only their body limit bounds them.
  if (classes.text && !native) request.headers.emplace_back("Range", "bytes=0-262143");
  // A provider may ignore the range or not know the size: the body is cut.
  request.body_limit = classes.text ? kTextBytes : kDownloadLimit;
  request.cut_at_limit = true;
  net::HttpResult reply = co_await http->send(std::move(request));
  if (!reply) co_return fail("Error cargando vista previa en RAM: " + reply.error());
  if (!reply->is_success())
    co_return fail("No se pudo previsualizar desde " + provider_label(location->provider) + ": " +
                   std::to_string(reply->status));

  // Text is checked before image and PDF when an item falls in several classes. A cut non-text
  // body cannot be shown and falls back to name only, like an item known to be too large.
  if (classes.text) co_return text_preview(std::move(path), item, mime, extension, *reply);
  if (reply->truncated) co_return binary_preview(std::move(path), item, mime, true);
  if (!classes.image && !classes.pdf) co_return binary_preview(std::move(path), item, mime, false);

  // Image and PDF bytes go into the RAM cache under a fresh random key. stream_url points at
  // ram_origin's /ram?key= address, and serve_ram_preview looks the key up in this same cache.
  const std::string key = new_preview_key();
  {
    std::lock_guard lock(ram_cache->mutex);
    ram_cache->value.put(key, {mime, std::make_shared<const std::string>(std::move(reply->body))});
  }
  preview::FilePreview made = base_preview(std::move(path), item, mime);
  made.kind = classes.image ? preview::PreviewKind::kImage : preview::PreviewKind::kPdf;
  made.stream_url = ram_origin + "/ram?key=" + key;
  co_return made;
}

}  // namespace olvane::cloud
