/*
 * Reads a FileSlice's byte range forward in pieces: each call reads at most the bytes left from
 * the next offset, then advances past them; a failed read leaves the position unchanged.
 */
#include "preview/file_slice.h"

#include <algorithm>

namespace olvane::preview {

OsResult<std::size_t> FileSlice::read(char* data, std::size_t size) {
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_));
  if (count == 0) return std::size_t{0};
  if (auto read = file_.read_exact_at(next_, data, count); !read)
    return tl::unexpected(read.error());
  next_ += count;
  left_ -= count;
  return count;
}

}  // namespace olvane::preview
