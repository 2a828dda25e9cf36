// A byte range of an open regular file, read in order piece by piece: the body
// of a file answer that is sent while it is read, so a large file is never
// held in memory whole. The descriptor closes with the object.
//
// Reads block on the file system: call them from one thread at a time (any
// thread), never from a task of the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/readable_file.h"
#include "platform/result.h"

namespace olvane::preview {

class FileSlice {
 public:
  // `length` bytes of `file` from `offset`.
  FileSlice(platform::ReadableFile file, std::uint64_t offset, std::uint64_t length)
      : file_(std::move(file)), next_(offset), left_(length), length_(length) {}

  [[nodiscard]] std::uint64_t length() const { return length_; }

  // The next min(`size`, bytes left) bytes into `data`; 0 once the whole range
  // was read. EIO when the file ends before the range does (it shrank).
  [[nodiscard]] OsResult<std::size_t> read(char* data, std::size_t size);

 private:
  platform::ReadableFile file_;
  std::uint64_t next_;
  std::uint64_t left_;
  std::uint64_t length_;
};

}  // namespace olvane::preview
