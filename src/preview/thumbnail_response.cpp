/*
 * Answers a thumbnail request by resolving the path query, opening the file once and working only
 * from that descriptor. An SVG within the size limit is sent unchanged. Any other file is looked
 * up in the shared cache under its lower-cased path, device, inode and modification time. On a
 * miss it is rendered, by the preview's own decoder for a few picture types and otherwise by the
 * desktop's thumbnailer, and the outcome is stored whether it succeeded or failed. The cache lock
 * covers only the lookup and the store, never the rendering.
 */
#include "preview/thumbnail_response.h"

#include <algorithm>

#include "platform/descriptor_io.h"
#include "platform/file_stat.h"
#include "platform/readable_file.h"
#include "platform/text_case.h"
#include "preview/image_fit.h"
#include "preview/preview_tables.h"
#include "preview/shell_thumbnail.h"

namespace olvane::preview {
namespace {

// Only these extensions are tried with the preview's own decoder first. avif, and an svg that was
// not passed through, go straight to the desktop's thumbnailer.
constexpr std::string_view kDecodedExtensions[] = {"png", "jpg",  "gif", "bmp",
                                                   "ico", "jpeg", "webp"};

// Every successful thumbnail answer carries these three headers in this order.
HttpAnswer image_answer(std::string bytes, std::string mime) {
  return HttpAnswer{200,
                    {{"Content-Type", std::move(mime)},
                     {"Cache-Control", "max-age=3600"},
                     {"Access-Control-Allow-Origin", "*"}},
                    std::move(bytes),
                    {}};
}

// Everything the open file holds; nothing has read from it before.
std::optional<std::string> read_whole(int fd) {
  std::string bytes;
  // Reads from the descriptor's current position, which is why it relies on nothing having read
  // from it before; a failed read gives none.
  if (!platform::read_to_end(fd, bytes)) return std::nullopt;
  return bytes;
}

std::optional<EncodedImage> render(const std::string& posix_path, int fd,
                                   const platform::FileStat& info, std::string_view extension) {
  const bool decodable = std::find(std::begin(kDecodedExtensions), std::end(kDecodedExtensions),
                                   extension) != std::end(kDecodedExtensions);
  if (decodable) {
    if (auto bytes = read_whole(fd)) {
      auto fitted = decode_fitted(*bytes, extension);
      if (fitted) {
        // A failed read, a failed encode, or a decode failure other than kTooLarge all fall
        // through to the desktop's thumbnailer.
        if (auto encoded = encode_fitted(*fitted)) return encoded;
      } else if (fitted.error() == DecodeFailure::kTooLarge) {
        // Refused from its header; the desktop's thumbnailer would spend
        // seconds decoding the same pixels.
        return std::nullopt;
      }
    }
  }
  return shell_thumbnail(posix_path, fd, info.modified_ms);
}

}  // namespace

HttpAnswer build_thumbnail_response(const platform::PathMap& drives, std::string_view uri,
                                    ThumbnailCache& cache) {
  const auto path = path_query_param(uri);
  if (!path) return bare_status(400);
  // A path that maps to no POSIX path is answered like a file that does not exist.
  const auto posix = drives.to_posix(*path);
  if (!posix) return bare_status(404);
  // Folders, FIFOs and devices have no thumbnail and are never opened.
  const auto file = platform::ReadableFile::open(*posix);
  if (!file) return bare_status(404);
  // The ReadableFile stays open until this call returns, so the descriptor stays valid for the
  // whole build.
  return build_open_file_thumbnail(drives, file->descriptor(), *path, cache);
}

HttpAnswer build_open_file_thumbnail(const platform::PathMap& drives, int fd, std::string_view path,
                                     ThumbnailCache& cache) {
  const auto posix = drives.to_posix(path);
  // Stats the descriptor itself (empty relative path), so the kind, size, device and inode checked
  // are those of the open file even if the path has since been replaced.
  const auto info = platform::stat_at(fd, "", platform::FollowLinks::kNo);
  if (!posix || !info || info->kind != platform::FileKind::kFile) return bare_status(404);
  const std::string extension = preview_extension(path);

  // The size is checked before reading. An SVG over the limit, or one whose read fails, takes the
  // cached render path like any other file.
  if (extension == "svg" && info->size <= kSvgPassThroughLimit) {
    if (auto bytes = read_whole(fd)) return image_answer(std::move(*bytes), "image/svg+xml");
  }

  // A negative modification time is clamped to 0, so every time before the epoch shares the key
  // part "0".
  const std::int64_t modified_ms = std::max<std::int64_t>(info->modified_ms, 0);
  const std::string key =
      thumbnail_cache_key(platform::to_lower_full(path), info->device, info->inode, modified_ms);
  std::optional<std::shared_ptr<const CachedThumbnail>> hit;
  {
    std::lock_guard lock(cache.mutex);
    hit = cache.value.get(key);
  }
  // The render runs outside the lock, so other requests can use the cache meanwhile; two requests
  // that miss the same key may each render it.
  if (!hit) {
    auto rendered = render(*posix, fd, *info, extension);
    auto entry = std::make_shared<CachedThumbnail>();
    // A failed render still stores an entry without bytes, so later requests for the unchanged
    // file answer 404 without rendering again.
    if (rendered) {
      entry->bytes = std::move(rendered->bytes);
      entry->mime = std::move(rendered->mime);
    }
    std::lock_guard lock(cache.mutex);
    cache.value.put(key, entry);
    hit = std::move(entry);
  }
  // `hit` holds a shared_ptr, so the entry stays alive even if the cache drops it meanwhile.
  const CachedThumbnail& thumbnail = **hit;
  if (!thumbnail.bytes) return bare_status(404);
  return image_answer(*thumbnail.bytes, thumbnail.mime);
}

}  // namespace olvane::preview
