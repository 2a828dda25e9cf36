// Wires the two local data schemes into the host's scheme table:
// "olvane-thumb" (thumbnails, each request a task that waits for one of the
// render permits and renders on the blocking pool) and "olvane-file" (file
// bytes with byte ranges, each request one blocking job). Call once at
// start-up, before the host serves.
#pragma once

#include <memory>

#include "bridge/scheme_responders.h"
#include "platform/path_map.h"
#include "preview/thumbnail_cache.h"
#include "runtime/async_semaphore.h"
#include "runtime/runtime.h"

namespace olvane::preview {

// `runtime` and `drives` must outlive `responders`.
void register_preview_schemes(bridge::SchemeResponders& responders, runtime::Runtime& runtime,
                              const platform::PathMap& drives,
                              std::shared_ptr<ThumbnailCache> cache,
                              std::shared_ptr<runtime::AsyncSemaphore> permits);

}  // namespace olvane::preview
