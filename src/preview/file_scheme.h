// The answer to one olvane-file request: a local file's bytes, whole or by a
// byte range, for the web view's own image, media and PDF viewers.
//
// Blocking (opens the file): run it as a job of the blocking pool. Any number may
// run at once; each opens the file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_map.h"
#include "preview/query_param.h"

namespace olvane::preview {

inline constexpr std::uint64_t kDefaultRangeLength = 4'194'304;
// The most a file whose length is unknown before it is read is read for one
// answer.
inline constexpr std::size_t kUnsizedFileLimit = 67'108'864;

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// 400 without a usable `path` query value in `uri`; 404 when the path is not
// a regular file that opens (a folder, FIFO or device is never opened).
// A usable Range header ("bytes=" and visible ASCII) gives 206 with
// Content-Type, Accept-Ranges, Content-Length, Content-Range and
// Access-Control-Allow-Origin. Only the first range counts, an open end
// serves at most 4 MiB, and a range that cannot be served (start at or past
// the end, an end before the start) falls back to the whole file: 200 with
// Content-Type, Accept-Ranges, Content-Length and
// Access-Control-Allow-Origin. A HEAD request gets the same status and
// headers with no body.
//
// A file that reports a length of 0, or one the kernel makes as it is read
// (those of /proc and /sys report 0 or 4096, whatever they hold), is read here, whole and range or
// not: 200 with the bytes read, or 500 when the read fails or gives more than kUnsizedFileLimit.
//
// Any other body is not read here: the answer's `stream` holds the open file and
// the range, and the host reads it while sending, so no file is held in
// memory whole. When the file shrinks meanwhile the stream fails and the host
// drops the answer unfinished (its headers have gone out already).
[[nodiscard]] HttpAnswer serve_file_request(const platform::PathMap& drives,
                                            std::string_view method, std::string_view uri,
                                            const HeaderPairs& headers);

}  // namespace olvane::preview
