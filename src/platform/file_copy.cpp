#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace olvane::platform {
namespace {

std::string temporary_sibling(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  return folder + ".olvane-" + random_token().substr(0, 16) + ".part";
}

// Errors of copy_file_range that mean "not here": use read/write instead.
bool needs_fallback(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

bool is_write_side(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

tl::unexpected<CopyFailure> copy_failure(CopyStage stage, int error) {
  return tl::unexpected(CopyFailure{stage, std::error_code(error, std::generic_category())});
}

}  // namespace

ReplacingFile::ReplacingFile(int fd, std::string temporary, std::string target)
    : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)) {
  other.temporary_.clear();
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) ::unlink(std::exchange(temporary_, {}).c_str());
}

OsResult<ReplacingFile> ReplacingFile::create(const std::string& target) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string temporary = temporary_sibling(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return ReplacingFile(fd, std::move(temporary), target);
    if (errno != EEXIST) return last_os_error();
  }
  return os_error(EEXIST);
}

OsResult<void> ReplacingFile::write(std::span<const char> data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd_, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

OsResult<void> ReplacingFile::commit() {
  if (::close(std::exchange(fd_, -1)) != 0) return last_os_error();
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return last_os_error();
  temporary_.clear();
  return {};
}

SourceFile::SourceFile(SourceFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

OsResult<SourceFile> SourceFile::open(const std::string& posix_path) {
  const int fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return last_os_error();
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0)
    error = errno;
  else if (!S_ISREG(info.st_mode))
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  if (error != 0) {
    ::close(fd);
    return os_error(error);
  }
  return SourceFile(fd);
}

OsResult<std::size_t> SourceFile::read(std::span<char> out) {
  for (;;) {
    const ssize_t got = ::read(fd_, out.data(), out.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return last_os_error();
  }
}

tl::expected<void, CopyFailure> copy_file_replacing(const std::string& source,
                                                    const std::string& target, std::size_t chunk,
                                                    const ChunkCopied& on_chunk) {
  auto input = SourceFile::open(source);
  if (!input) return copy_failure(CopyStage::kOpenSource, input.error().value());
  auto output = ReplacingFile::create(target);
  if (!output) return copy_failure(CopyStage::kCreateTarget, output.error().value());

  bool use_copy_range = true;
  std::vector<char> buffer;
  for (;;) {
    std::size_t moved = 0;
    if (use_copy_range) {
      const ssize_t copied =
          ::copy_file_range(input->descriptor(), nullptr, output->descriptor(), nullptr, chunk, 0);
      if (copied < 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (!needs_fallback(error))
          return copy_failure(is_write_side(error) ? CopyStage::kWrite : CopyStage::kRead, error);
        use_copy_range = false;
        continue;
      }
      moved = static_cast<std::size_t>(copied);
    } else {
      if (buffer.empty()) buffer.resize(chunk);
      auto got = input->read(buffer);
      if (!got) return copy_failure(CopyStage::kRead, got.error().value());
      moved = *got;
      if (moved > 0) {
        if (auto written = output->write({buffer.data(), moved}); !written)
          return copy_failure(CopyStage::kWrite, written.error().value());
      }
    }
    if (moved == 0) break;
    if (!on_chunk(moved)) return copy_failure(CopyStage::kStopped, ECANCELED);
  }
  if (auto committed = output->commit(); !committed)
    return copy_failure(CopyStage::kWrite, committed.error().value());
  return {};
}

OsResult<void> copy_link(const std::string& source, const std::string& target) {
  std::string content(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(source.c_str(), content.data(), content.size());
    if (length < 0) return last_os_error();
    if (static_cast<std::size_t>(length) < content.size()) {
      content.resize(static_cast<std::size_t>(length));
      break;
    }
    content.resize(content.size() * 2);
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temporary = temporary_sibling(target);
    if (::symlink(content.c_str(), temporary.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return last_os_error();
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      const auto failure = last_os_error();
      ::unlink(temporary.c_str());
      return failure;
    }
    return {};
  }
  return os_error(EEXIST);
}

bool is_same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

OsResult<void> rename_replacing(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
  return {};
}

bool is_cross_device(std::error_code error) { return error.value() == EXDEV; }

OsResult<std::string> canonical_path(const std::string& posix_path) {
  char* resolved = ::realpath(posix_path.c_str(), nullptr);
  if (resolved == nullptr) return last_os_error();
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace olvane::platform
