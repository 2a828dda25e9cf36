/*
 * Creates private folders and files with exact modes through raw POSIX calls. FileWriter buffers
 * writes and only reaches the disk when the buffer fills or finish() flushes, fsyncs and closes;
 * FileReader refills its buffer with read(2) and counts its position against the size fstat gave
 * at open. write_new_file and its exclusive variant write a whole file in one call and remove it
 * on any failure. Both classes own their descriptor and give it up when moved from.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/known_folders.h"
#include "platform/private_file.h"

namespace olvane::platform {

std::optional<std::string> app_data_folder() {
  auto base = known_folder_path(KnownFolder::kLocalAppData);
  if (!base) return std::nullopt;
  return *base + "/Olvane";
}

OsResult<void> create_private_folder(const std::string& posix_dir) {
  // An empty path is reported as ENOENT instead of making mkdir fail.
  if (posix_dir.empty()) return os_error(ENOENT);
  // Parents first, with the usual mode; only the last folder is private.
  for (std::size_t slash = posix_dir.find('/', 1); slash != std::string::npos;
       slash = posix_dir.find('/', slash + 1)) {
    const std::string parent = posix_dir.substr(0, slash);
    if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) return last_os_error();
  }
  if (::mkdir(posix_dir.c_str(), 0700) != 0) {
    if (errno != EEXIST) return last_os_error();
    // The name exists already: it is accepted only when it is a directory, and its mode is left
    // alone.
    struct stat info {};
    if (::stat(posix_dir.c_str(), &info) != 0) return last_os_error();
    if (!S_ISDIR(info.st_mode)) return os_error(ENOTDIR);
  }
  return {};
}

FileWriter::FileWriter(int fd, std::size_t buffer_bytes) : fd_(fd), buffer_(buffer_bytes) {}

// The moved-from writer gets -1, so its destructor closes nothing.
FileWriter::FileWriter(FileWriter&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)), used_(other.used_) {}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

OsResult<FileWriter> FileWriter::create(const std::string& posix_path, std::size_t buffer_bytes) {
  const int fd = ::open(posix_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return last_os_error();
  // A file left by an earlier run keeps its old mode through O_TRUNC.
  if (::fchmod(fd, 0600) != 0) {
    const int saved = errno;
    ::close(fd);
    return os_error(saved);
  }
  // A buffer of at least one byte keeps write() making progress even when 0 is asked for.
  return FileWriter(fd, std::max<std::size_t>(buffer_bytes, 1));
}

OsResult<void> FileWriter::flush() {
  std::size_t done = 0;
  // write(2) may write less than asked or be interrupted; the loop retries until every buffered
  // byte is out.
  while (done < used_) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
  return {};
}

OsResult<void> FileWriter::write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // The buffer is flushed only when full, so data can stay in memory until finish().
    if (used_ == buffer_.size()) {
      if (auto flushed = flush(); !flushed) return flushed;
    }
    const std::size_t take = std::min(size, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes, take);
    used_ += take;
    bytes += take;
    size -= take;
  }
  return {};
}

OsResult<void> FileWriter::finish() {
  if (auto flushed = flush(); !flushed) return flushed;
  if (::fsync(fd_) != 0) return last_os_error();
  // fd_ is cleared before close, so the destructor never closes it again, even when close fails.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return last_os_error();
  return {};
}

FileReader::FileReader(int fd, std::size_t buffer_bytes, std::uint64_t file_size)
    : fd_(fd), buffer_(buffer_bytes), file_size_(file_size) {}

FileReader::FileReader(FileReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      begin_(other.begin_),
      end_(other.end_),
      file_size_(other.file_size_),
      position_(other.position_) {}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

OsResult<FileReader> FileReader::open(const std::string& posix_path, std::size_t buffer_bytes) {
  const int fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_os_error();
  struct stat info {};
  // Anything but a regular file is rejected with EINVAL, because remaining() relies on st_size.
  const int status = ::fstat(fd, &info) != 0 ? errno : (S_ISREG(info.st_mode) ? 0 : EINVAL);
  if (status != 0) {
    ::close(fd);
    return os_error(status);
  }
  return FileReader(fd, std::max<std::size_t>(buffer_bytes, 1),
                    static_cast<std::uint64_t>(info.st_size));
}

OsResult<void> FileReader::read_exact(void* data, std::size_t size) {
  char* out = static_cast<char*>(data);
  while (size > 0) {
    // The buffer is empty: refill it, retrying on EINTR; bytes already copied into `data` stay
    // there even when a later refill fails.
    if (begin_ == end_) {
      ssize_t n;
      do {
        n = ::read(fd_, buffer_.data(), buffer_.size());
      } while (n < 0 && errno == EINTR);
      if (n < 0) return last_os_error();
      if (n == 0) return os_error(ENODATA);
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t take = std::min(size, end_ - begin_);
    std::memcpy(out, buffer_.data() + begin_, take);
    begin_ += take;
    out += take;
    size -= take;
    position_ += take;
  }
  return {};
}

OsResult<void> write_new_file(const std::string& posix_path, std::string_view bytes,
                              unsigned mode) {
  // unlink removes a link itself, never its target; ENOENT just means the name was free.
  if (::unlink(posix_path.c_str()) != 0 && errno != ENOENT) return last_os_error();
  return write_new_file_exclusive(posix_path, bytes, mode);
}

OsResult<void> write_new_file_exclusive(const std::string& posix_path, std::string_view bytes,
                                        unsigned mode) {
  // O_EXCL with O_NOFOLLOW fails if any file or link appeared at the name in the meantime.
  const int fd = ::open(posix_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (fd < 0) return last_os_error();
  int failure = 0;
  // The umask may have taken bits away from the mode asked for.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) failure = errno;
  std::size_t written = 0;
  while (failure == 0 && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n >= 0)
      written += static_cast<std::size_t>(n);
    else if (errno != EINTR)
      failure = errno;
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  // The descriptor is closed on every path; a close error counts only when nothing failed before.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0) return {};
  ::unlink(posix_path.c_str());
  return os_error(failure);
}

std::optional<unsigned> file_permissions(const std::string& posix_path) {
  struct stat info {};
  if (::stat(posix_path.c_str(), &info) != 0) return std::nullopt;
  // 07777 keeps the setuid, setgid and sticky bits along with the permission bits, and drops the
  // file type.
  return static_cast<unsigned>(info.st_mode & 07777);
}

OsResult<void> replace_file(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
  return {};
}

}  // namespace olvane::platform
