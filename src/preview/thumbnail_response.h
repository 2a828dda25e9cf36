// The answer to one thumbnail request of a local file: the work behind the
// olvane-thumb scheme and the PC share server's thumbnail route.
//
// Blocking (file reads, decoding, encoding, helper programs): run it on the
// blocking pool. Any number may run at once; the caller bounds them.
#pragma once

#include <string_view>

#include "platform/path_map.h"
#include "preview/query_param.h"
#include "preview/thumbnail_cache.h"

namespace olvane::preview {

inline constexpr std::uint64_t kSvgPassThroughLimit = 4'194'304;

// From the `path` query value of `uri`: 400 without a usable one; 404 for a
// missing file, a folder or anything else that is not a regular file; an SVG
// of at most 4 MiB as it is ("image/svg+xml", never cached); otherwise the
// cached or newly rendered thumbnail (PNG or JPEG) or 404 when the file has
// none. Successes carry Content-Type, Cache-Control "max-age=3600" and
// Access-Control-Allow-Origin "*", in that order. The file is opened once and
// everything is read from that descriptor.
[[nodiscard]] HttpAnswer build_thumbnail_response(const platform::PathMap& drives,
                                                  std::string_view uri, ThumbnailCache& cache);

// The same answer for a file the caller opened (and checked) as `fd`, named
// by the Windows `path`: 404 when it is not a regular file. The bytes read,
// the desktop's thumbnailer and the cached thumbnail all belong to that open
// file, never to whatever the path names meanwhile.
[[nodiscard]] HttpAnswer build_open_file_thumbnail(const platform::PathMap& drives, int fd,
                                                   std::string_view path, ThumbnailCache& cache);

}  // namespace olvane::preview
