/*
 * Builds the preview of one phone file that is found in the cached manifest, with its kind and
 * MIME type worked out from its name and manifest type. A file above kPhonePreviewLimit by the
 * manifest is only described. Any other file is downloaded. Text keeps its start, a binary file
 * drops its bytes, and an image, PDF, video or song is parked in the manager's shared RAM cache
 * under a fresh key, which the page reads through a stream address.
 */
#include "mirtal/phone_preview.h"

#include <memory>
#include <mutex>

#include "cloud/cloud_item_fields.h"
#include "mirtal/phone_api.h"
#include "mirtal/phone_preview_kind.h"
#include "platform/random.h"
#include "platform/utf8.h"

namespace olvane::mirtal {
namespace {

using preview::FilePreview;
using preview::PreviewKind;

constexpr std::string_view kLargeFileNote = " (Móvil · >25 MB, cópialo a tu PC para abrirlo)";

// Sets the manifest fields with kind kBinary, which the too-large and binary cases keep and the
// others overwrite.
FilePreview described(const ManifestFile& file, std::string path, std::string mime) {
  FilePreview preview;
  preview.path = std::move(path);
  preview.name = file.name;
  preview.kind = PreviewKind::kBinary;
  preview.size = file.size_bytes;
  preview.modified_ms = file.last_modified_ms;
  preview.mime = std::move(mime);
  return preview;
}

bool is_text(PreviewKind kind) {
  return kind == PreviewKind::kText || kind == PreviewKind::kMarkdown;
}

// The key is made before locking, so the cache mutex covers only the put; the bytes are moved into
// a shared const string, not copied.
std::string keep_in_ram(const MirtalManager& manager, std::string mime, std::string bytes) {
  std::string key = platform::uuid_v4();
  RamPreview entry{std::move(mime), std::make_shared<const std::string>(std::move(bytes))};
  std::lock_guard lock(manager.ram_cache->mutex);
  manager.ram_cache->value.put(key, std::move(entry));
  return key;
}

}  // namespace

runtime::Task<Result<FilePreview>> preview_phone_file(MirtalManager manager, std::string path,
                                                      PhoneStreamOrigins origins) {
  const auto id = parse_phone_file_id(path);
  if (!id) co_return fail("Ruta de archivo Mirtal inválida");
  const auto file = find_manifest_file(manager, *id);
  if (!file) co_return fail("Archivo no encontrado en el móvil");
  const std::string extension = cloud::file_extension_lower(file->name);
  std::string mime = phone_mime_type(*file);
  const PreviewKind kind = phone_preview_kind(extension, mime);
  // This test trusts the manifest size, so the download below still passes kPhonePreviewLimit as
  // its cap in case the phone sends more than it announced.
  if (file->size_bytes > kPhonePreviewLimit)
    co_return described(*file, std::move(path), mime + std::string(kLargeFileNote));

  auto download = co_await download_phone_file_to_memory(manager, *id, kPhonePreviewLimit);
  if (!download) co_return tl::unexpected(std::move(download.error()));
  std::string& bytes = download->bytes;
  FilePreview preview = described(*file, std::move(path), mime);
  preview.kind = kind;
  if (is_text(kind)) {
    // For example, 300,000 bytes arriving gives truncated true and a cut to 262,144 bytes; a cut
    // through a multi-byte sequence is left to sanitize_utf8.
    preview.truncated = bytes.size() > kPhoneTextLimit;
    if (preview.truncated) bytes.resize(kPhoneTextLimit);
    preview.text_content = platform::sanitize_utf8(bytes);
    if (!extension.empty()) preview.language = extension;
    co_return preview;
  }
  // A binary file under the limit has been downloaded, but its bytes are dropped here and the
  // preview carries no content.
  if (kind == PreviewKind::kBinary) co_return preview;
  const bool plays = kind == PreviewKind::kVideo || kind == PreviewKind::kAudio;
  // Only video and audio may use the media origin; images and PDFs always use the scheme origin,
  // and so does everything when media is empty.
  const std::string& origin = plays && !origins.media.empty() ? origins.media : origins.scheme;
  const std::string key =
      keep_in_ram(manager, served_mime_type(kind, mime, extension), std::move(bytes));
  preview.stream_url = origin + "/ram?key=" + key;
  co_return preview;
}

}  // namespace olvane::mirtal
