/*
 * Implements ReadableFile over one POSIX descriptor. open splits the path with reach_long_path,
 * checks the entry's type with fstatat before opening and again with fstat on the opened
 * descriptor, then gives the descriptor to an object that closes it unless release handed it out.
 * read_some and read_to_end advance the file position. read_exact_at uses pread, which leaves the
 * position untouched.
 */
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/descriptor_io.h"
#include "platform/long_path.h"
#include "platform/readable_file.h"

namespace olvane::platform {
namespace {

// A folder gives EISDIR; every other non-regular kind, such as a FIFO, socket or device, gives
// EINVAL.
int refusal_for(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

}  // namespace

OsResult<ReadableFile> ReadableFile::open(const std::string& posix_path) {
  const auto reached = reach_long_path(AT_FDCWD, posix_path);
  if (!reached) return tl::unexpected(reached.error());
  const char* name = reached->rest.c_str();
  struct stat before {};
  // Flag 0 follows links, so a link to a regular file passes.
  if (::fstatat(reached->folder, name, &before, 0) != 0) return last_os_error();
  if (!S_ISREG(before.st_mode)) return os_error(refusal_for(before.st_mode));
  // O_NONBLOCK: should the name become a FIFO between the stat and the open,
  // the open still returns at once and the fstat below refuses it.
  const int fd = ::openat(reached->folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return last_os_error();
  // The object exists before the second check, so the early returns below close the descriptor.
  ReadableFile file(fd);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return last_os_error();
  // This check on the opened descriptor catches an entry swapped between fstatat and openat.
  if (!S_ISREG(opened.st_mode)) return os_error(refusal_for(opened.st_mode));
  return file;
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    // The self-move guard keeps the descriptor from being closed and then kept.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

OsResult<std::uint64_t> ReadableFile::size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return last_os_error();
  return static_cast<std::uint64_t>(info.st_size);
}

bool ReadableFile::is_made_when_read() const {
  struct statfs system {};
  // If fstatfs fails, the file counts as ordinary, so its reported size is used.
  if (::fstatfs(fd_, &system) != 0) return false;
  switch (system.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
      return true;
    default:
      return false;
  }
}

OsResult<std::size_t> ReadableFile::read_some(char* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return last_os_error();
  }
}

OsResult<void> ReadableFile::read_exact_at(std::uint64_t offset, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // Each retry continues at the byte after the last one read.
    const ssize_t got = ::pread(fd_, data + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    // A zero return means the file ended early. For example, 100 bytes at offset 950 of a
    // 1000-byte file read 50 bytes, then get 0 and fail with EIO.
    if (got == 0) return os_error(EIO);
    done += static_cast<std::size_t>(got);
  }
  return {};
}

OsResult<void> ReadableFile::read_to_end(std::string& out) {
  return platform::read_to_end(fd_, out);
}

// After this, the destructor and move assignment see -1 and close nothing.
int ReadableFile::release() { return std::exchange(fd_, -1); }

}  // namespace olvane::platform
