// The one byte range a stream request may ask for, read from its "range"
// header as the phone's players write it. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace olvane::pc_share {

// A range without a usable end ends this many bytes after its start.
inline constexpr std::uint64_t kOpenRangeWindow = 4'194'303;

struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t last = 0;  // inclusive
};

// The range a "range" header value asks of a file of `size` bytes, or none
// when the whole file is sent: only "bytes=START-END" in lower case is read
// (START absent or unreadable: 0; END absent or unreadable: START plus the
// open window; pieces after a second "-" ignored), and only a range that
// starts inside the file and does not end before it starts. The end is
// lowered to the last byte.
[[nodiscard]] std::optional<ByteRange> requested_range(std::optional<std::string_view> value,
                                                       std::uint64_t size);

}  // namespace olvane::pc_share
