/*
 * Thin loops over pread, read, write and close that retry EINTR. read_to_end grows the caller's
 * string in place, and close_reporting takes ownership from UniqueFd so close runs exactly once.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/descriptor_io.h"

namespace olvane::platform {

OsResult<std::size_t> read_at(int fd, std::uint64_t offset, std::span<char> out) {
  for (;;) {
    const ssize_t got = ::pread(fd, out.data(), out.size(), static_cast<off_t>(offset));
    // A short read is returned as it is; the caller decides whether to read again.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return last_os_error();
  }
}

OsResult<void> read_to_end(int fd, std::string& out) {
  constexpr std::size_t kStep = 1 << 16;
  for (;;) {
    const std::size_t old_size = out.size();
    // Each pass leaves at least 64 KiB free, or half the current size when that is larger. For
    // example, at 200 KiB filled, 300 KiB is reserved; the string is then resized to its capacity
    // so one read can fill all the spare room.
    if (out.capacity() - old_size < kStep) out.reserve(old_size + std::max(kStep, old_size / 2));
    out.resize(out.capacity());
    const ssize_t got = ::read(fd, out.data() + old_size, out.size() - old_size);
    if (got < 0) {
      const int error = errno;
      // The string is shrunk back before a retry or an error, so it never keeps zero bytes that
      // were not read.
      out.resize(old_size);
      if (error == EINTR) continue;
      return os_error(error);
    }
    out.resize(old_size + static_cast<std::size_t>(got));
    // A zero-byte read is end of file, and the string has already been trimmed to what was read.
    if (got == 0) return {};
  }
}

OsResult<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    // A zero-byte write with bytes left would loop forever, so it is reported as EIO.
    if (put == 0) return os_error(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return {};
}

OsResult<void> close_reporting(UniqueFd fd) {
  // release takes the number away from the wrapper so its destructor cannot close it again; an
  // empty, negative holder reports success.
  const int raw = fd.release();
  // Linux frees the descriptor even when close fails, EINTR included: never
  // close it twice.
  if (raw >= 0 && ::close(raw) != 0 && errno != EINTR) return last_os_error();
  return {};
}

}  // namespace olvane::platform
