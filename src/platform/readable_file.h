// A regular file opened for reading: the Linux stand-in for CreateFileW with
// read access and full sharing. Only regular files are ever opened: a folder,
// a FIFO or a device is refused after a stat, before any open(), so a FIFO
// never blocks the caller and a device is never read.
//
// Every call blocks on the file system: run it on the blocking pool. One
// object belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/result.h"

namespace olvane::platform {

class ReadableFile {
 public:
  // Opens `posix_path`, following links. Fails with the errno of stat or open
  // (ENOENT, EACCES, ...), EISDIR for a folder and EINVAL for any other kind
  // that is not a regular file.
  [[nodiscard]] static OsResult<ReadableFile> open(const std::string& posix_path);

  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  // The length of the open file now.
  [[nodiscard]] OsResult<std::uint64_t> size() const;

  // Whether the kernel makes the file's bytes as it is read (/proc, /sys and
  // their kin): its reported length (0 or a page, 4096) says nothing of what
  // it holds, so it is read to its end to be measured.
  [[nodiscard]] bool is_made_when_read() const;

  // One read() request of up to `size` bytes at the current position; 0 at the
  // end of the file. Interrupted reads are retried.
  [[nodiscard]] OsResult<std::size_t> read_some(char* data, std::size_t size);

  // Exactly `size` bytes from `offset`; EIO when the file ends first.
  [[nodiscard]] OsResult<void> read_exact_at(std::uint64_t offset, char* data, std::size_t size);

  // Everything from the current position to the end, appended to `out`.
  [[nodiscard]] OsResult<void> read_to_end(std::string& out);

  // The descriptor, still owned by this object.
  [[nodiscard]] int descriptor() const { return fd_; }

  // Gives up the descriptor without closing it, for a library that has taken
  // it over (and closes it itself).
  [[nodiscard]] int release();

 private:
  explicit ReadableFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace olvane::platform
