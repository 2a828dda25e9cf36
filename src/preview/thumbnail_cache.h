// The local thumbnail cache (128 rendered thumbnails, failures included) and
// the permits that bound renders of the thumbnail scheme to 4 at once. One
// cache is shared by the thumbnail scheme and the PC share server; its lock is
// held for one lookup or one store, never while rendering.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/async_semaphore.h"
#include "runtime/guarded.h"
#include "runtime/lru_cache.h"

namespace olvane::preview {

inline constexpr std::size_t kThumbnailCacheSize = 128;
inline constexpr std::size_t kThumbnailRenders = 4;

// A rendered thumbnail (encoded image and its MIME type), or none for a file
// that could not be rendered.
struct CachedThumbnail {
  std::optional<std::string> bytes;
  std::string mime;
};

using ThumbnailLru = runtime::LruCache<std::string, std::shared_ptr<const CachedThumbnail>>;

struct ThumbnailCache : runtime::Locked<ThumbnailLru> {
  ThumbnailCache() : runtime::Locked<ThumbnailLru>(kThumbnailCacheSize) {}
};

// The cache key of a file: its path (already lower-cased), which object it
// is and its modification time, joined by NULs, which no path holds. A
// thumbnail is found again only for the very file it was made of, whatever
// the path names meanwhile.
[[nodiscard]] inline std::string thumbnail_cache_key(std::string_view lower_path,
                                                     std::uint64_t device, std::uint64_t inode,
                                                     std::int64_t modified_ms) {
  return std::string(lower_path) + '\0' + std::to_string(device) + '\0' + std::to_string(inode) +
         '\0' + std::to_string(modified_ms);
}

}  // namespace olvane::preview
