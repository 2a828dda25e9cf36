/*
 * Copies and replaces single files and links on Linux descriptors. Data always reaches a target
 * through a ReplacingFile. create_in opens an unnamed O_TMPFILE file, or a hidden named sibling
 * where that is refused. copy_data fills it, and commit or commit_if_free gives it the target's
 * name by linking or renaming. Until that succeeds, the destructor's discard removes what was
 * written, so any early return of a copy leaves the target untouched. OpenFolder and SourceFile
 * own descriptors, so folder copies reach entries with openat and O_NOFOLLOW.
 */
#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/hidden_temporary.h"
#include "platform/long_path.h"
#include "platform/random.h"

namespace olvane::platform {
namespace {

// O_NONBLOCK lets open return at once on a FIFO instead of waiting for a writer.
constexpr int kOpenSourceFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

// The folder part of `path` with its slash, or empty.
std::string folder_prefix(const std::string& path) {
  // "a/b/c.txt" gives "a/b/"; "c.txt" has no slash and gives "".
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Errors of copy_file_range that mean "not here": use read/write instead.
bool needs_fallback(int error) {
  // These errors make copy_data switch to read/write for the rest of the copy instead of failing
  // it.
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

bool is_write_side(int error) {
  // One copy_file_range call both reads and writes, so its errno decides the side to blame: these
  // count as kWrite, any other as kRead.
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

// Wrapped in the generic category, so is_errno and the error texts treat the code as an errno.
tl::unexpected<CopyFailure> copy_failure(CopyStage stage, int error) {
  return tl::unexpected(CopyFailure{stage, std::error_code(error, std::generic_category())});
}

OsResult<std::size_t> read_some(int fd, std::span<char> out) {
  // Retries only on EINTR; a return of 0 means end of file.
  for (;;) {
    const ssize_t got = ::read(fd, out.data(), out.size());
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return last_os_error();
  }
}

// Closes a descriptor when it goes.
class Closing {
 public:
  // The destructor closes whatever it holds, so every early return of its scope closes the
  // descriptor.
  explicit Closing(int fd) : fd_(fd) {}
  ~Closing() { ::close(fd_); }
  Closing(const Closing&) = delete;
  Closing& operator=(const Closing&) = delete;

 private:
  int fd_;
};

// Moves the bytes of `input` to `output`: up to `size` when it is not 0,
// otherwise to the end of the file.
tl::expected<void, CopyFailure> copy_data(int input, ReplacingFile& output, std::uint64_t size,
                                          std::size_t chunk, const ChunkCopied& on_chunk) {
  // Starts on copy_file_range and switches to read/write for good after the first fallback error.
  bool use_copy_range = true;
  std::vector<char> buffer;
  std::uint64_t copied_total = 0;
  // With size 0 the loop ends only when a read moves 0 bytes; otherwise it also ends once
  // copied_total reaches size.
  while (size == 0 || copied_total < size) {
    std::size_t moved = 0;
    if (use_copy_range) {
      // Null offsets use and advance both descriptors' file positions, so a later read/write
      // fallback resumes exactly where copy_file_range stopped.
      const ssize_t copied =
          ::copy_file_range(input, nullptr, output.descriptor(), nullptr, chunk, 0);
      if (copied < 0) {
        const int error = errno;
        // The interrupted call moved nothing, so it is simply repeated.
        if (error == EINTR) continue;
        if (!needs_fallback(error))
          return copy_failure(is_write_side(error) ? CopyStage::kWrite : CopyStage::kRead, error);
        use_copy_range = false;
        // Nothing was copied by the failed call; the same round is retried with read/write.
        continue;
      }
      moved = static_cast<std::size_t>(copied);
    } else {
      // Allocated once, on the first fallback read, at `chunk` bytes.
      if (buffer.empty()) buffer.resize(chunk);
      auto got = read_some(input, buffer);
      if (!got) return copy_failure(CopyStage::kRead, got.error().value());
      moved = *got;
      if (moved > 0) {
        if (auto written = output.write({buffer.data(), moved}); !written)
          return copy_failure(CopyStage::kWrite, written.error().value());
      }
    }
    // A 0 is the end of the input, and the loop stops without error even when fewer than `size`
    // bytes have moved.
    if (moved == 0) break;
    copied_total += moved;
    // Called only after a chunk that moved bytes. A false answer returns kStopped with ECANCELED,
    // and the caller's ReplacingFile then discards the temporary.
    if (!on_chunk(moved)) return copy_failure(CopyStage::kStopped, ECANCELED);
  }
  return {};
}

}  // namespace

// The moved-from object keeps -1, so its destructor closes nothing.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

OsResult<OpenFolder> OpenFolder::open(const std::string& posix_path) {
  // release takes the descriptor out of its wrapper, so only the OpenFolder closes it.
  auto opened = open_long_path(AT_FDCWD, posix_path, O_RDONLY | O_DIRECTORY);
  if (!opened) return tl::unexpected(opened.error());
  return OpenFolder(opened->release());
}

OsResult<OpenFolder> OpenFolder::open_at(const OpenFolder& parent, const std::string& name) {
  const int fd =
      ::openat(parent.fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return OpenFolder(fd);
  const int error = errno;
  // O_DIRECTORY answers ENOTDIR for a link too; tell the two apart.
  struct stat info {};
  // If fstatat fails or the entry is not a link, the original ENOTDIR is kept.
  if (error == ENOTDIR && ::fstatat(parent.fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(info.st_mode))
    return os_error(ELOOP);
  return os_error(error);
}

OsResult<OpenFolder> OpenFolder::create_at(const OpenFolder& parent, const std::string& name) {
  // After mkdirat, open_at refuses to follow a link, so a link swapped in under the name fails
  // instead of being entered.
  if (::mkdirat(parent.descriptor(), name.c_str(), 0777) != 0) return last_os_error();
  return open_at(parent, name);
}

ReplacingFile::ReplacingFile(int folder, int fd, std::string prefix, std::string temporary,
                             std::string target)
    : folder_(folder),
      fd_(fd),
      prefix_(std::move(prefix)),
      temporary_(std::move(temporary)),
      target_(std::move(target)) {}

// The source is marked committed and its temporary cleared, so its destructor neither closes nor
// unlinks anything.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : folder_(other.folder_),
      fd_(std::exchange(other.fd_, -1)),
      prefix_(std::move(other.prefix_)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      committed_(std::exchange(other.committed_, true)) {
  other.temporary_.clear();
}

ReplacingFile::~ReplacingFile() { discard(); }

// An unnamed O_TMPFILE file disappears on close. A named temporary is unlinked only when
// uncommitted. The exchanges leave nothing for a second call to act on.
void ReplacingFile::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!committed_ && !temporary_.empty())
    ::unlinkat(folder_, std::exchange(temporary_, {}).c_str(), 0);
}

OsResult<ReplacingFile> ReplacingFile::create_in(int folder, const std::string& prefix,
                                                 const std::string& target) {
  // Unnamed first: nothing of it survives a crash.
  const std::string where = prefix.empty() ? std::string(".") : prefix;
  // "." means the current folder for AT_FDCWD and the open folder itself for a folder descriptor.
  // For "/data/out.bin", `where` is "/data/".
  const int unnamed = ::openat(folder, where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) return ReplacingFile(folder, unnamed, prefix, {}, target);
  // These errnos mean O_TMPFILE is refused here, and only they lead to the named temporary. Any
  // other errno, such as EACCES or ENOENT, fails the call.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return last_os_error();
  auto hidden = create_hidden_temporary(folder, prefix, O_WRONLY, 0666);
  if (!hidden) return tl::unexpected(hidden.error());
  // A non-empty temporary name selects the rename route in rename_into_place and the unlink in
  // discard.
  return ReplacingFile(folder, hidden->file.release(), prefix, std::move(hidden->name), target);
}

OsResult<ReplacingFile> ReplacingFile::create(const std::string& target) {
  return create_in(AT_FDCWD, folder_prefix(target), target);
}

OsResult<ReplacingFile> ReplacingFile::create_at(const OpenFolder& folder,
                                                 const std::string& target) {
  // Names stay relative to the open folder, so no prefix is needed.
  return create_in(folder.descriptor(), {}, target);
}

OsResult<void> ReplacingFile::write(std::span<const char> data) {
  // Loops over short writes and EINTR until every byte is written.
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

OsResult<void> ReplacingFile::rename_into_place(unsigned flags) {
  // An unnamed file is linked instead. Flags 0 (commit) means replacing, and RENAME_NOREPLACE
  // means the target must be free.
  if (temporary_.empty()) return link_into_place(flags == 0);
  // Unmarked first: once closed, the file is no longer locked against the clean-up.
  if (fd_ >= 0) unmark_hidden_temporary(fd_);
  // A failed close returns with committed_ still false, so the destructor unlinks the temporary
  // and the target is untouched.
  if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) return last_os_error();
  // With RENAME_NOREPLACE, renameat2 fails with EEXIST when the target is taken.
  if (::renameat2(folder_, temporary_.c_str(), folder_, target_.c_str(), flags) != 0) {
    // File systems without RENAME_NOREPLACE: a plain rename, as before the check existed.
    if (errno != EINVAL || flags == 0) return last_os_error();
    if (::renameat(folder_, temporary_.c_str(), folder_, target_.c_str()) != 0)
      return last_os_error();
  }
  // Without this, discard would unlink the temporary name again once the object is destroyed.
  committed_ = true;
  return {};
}

// Gives the unnamed file a name: the target itself when it must be free,
// else a temporary sibling renamed over the target.
OsResult<void> ReplacingFile::link_into_place(bool replacing) {
  // Taken out of fd_ so discard cannot close it twice; Closing closes it on every return.
  const int fd = std::exchange(fd_, -1);
  const Closing closing(fd);
  // linkat with AT_SYMLINK_FOLLOW on this /proc entry links the open file itself, giving the
  // unnamed file a name.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const auto link_as = [&](const std::string& name) {
    if (::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // Without /proc, only a privileged process can link a descriptor.
    if (errno == ENOENT && ::linkat(fd, "", folder_, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    // The errno of the last linkat that failed.
    return errno;
  };
  if (!replacing) {
    // linkat fails with EEXIST when the target is taken, which is what commit_if_free reports.
    if (const int error = link_as(target_); error != 0) return os_error(error);
    committed_ = true;
    return {};
  }
  // The rename gives the target its new file in one step. Only a name collision tries a fresh
  // random name, and after 8 collisions the call gives up with EEXIST.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string temporary = prefix_ + hidden_temporary_name();
    const int error = link_as(temporary);
    if (error == EEXIST) continue;
    if (error != 0) return os_error(error);
    // The sibling just linked is removed; the file's data goes with it once the descriptor closes.
    if (::renameat(folder_, temporary.c_str(), folder_, target_.c_str()) != 0) {
      const auto failure = last_os_error();
      ::unlinkat(folder_, temporary.c_str(), 0);
      return failure;
    }
    committed_ = true;
    return {};
  }
  return os_error(EEXIST);
}

OsResult<void> ReplacingFile::commit() { return rename_into_place(0); }

OsResult<void> ReplacingFile::commit_if_free() { return rename_into_place(RENAME_NOREPLACE); }

SourceFile::SourceFile(SourceFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      device_(other.device_),
      inode_(other.inode_) {}

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

SourceFile::SourceFile(int fd, const struct stat& info)
    : fd_(fd),
      size_(static_cast<std::uint64_t>(info.st_size)),
      device_(static_cast<std::uint64_t>(info.st_dev)),
      inode_(static_cast<std::uint64_t>(info.st_ino)) {}

// Checks what was opened: a regular file.
OsResult<SourceFile> SourceFile::from_descriptor(OsResult<UniqueFd> opened) {
  if (!opened) return tl::unexpected(opened.error());
  struct stat info {};
  if (::fstat(opened->get(), &info) != 0) return last_os_error();
  // A folder gives EISDIR, and any other non-regular kind, such as a FIFO or device, gives EINVAL.
  if (!S_ISREG(info.st_mode)) return os_error(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  return SourceFile(opened->release(), info);
}

OsResult<SourceFile> SourceFile::open(const std::string& posix_path, FollowLinks follow) {
  const int flags = kOpenSourceFlags | (follow == FollowLinks::kNo ? O_NOFOLLOW : 0);
  return from_descriptor(open_long_path(AT_FDCWD, posix_path, flags));
}

OsResult<SourceFile> SourceFile::open_at(const OpenFolder& folder, const std::string& name) {
  // Always adds O_NOFOLLOW, whatever the caller wants.
  return from_descriptor(open_long_path(folder.descriptor(), name, kOpenSourceFlags | O_NOFOLLOW));
}

OsResult<std::size_t> SourceFile::read(std::span<char> out) { return read_some(fd_, out); }

tl::expected<void, CopyFailure> copy_file_replacing(const std::string& source,
                                                    const std::string& target, std::size_t chunk,
                                                    const ChunkCopied& on_chunk) {
  auto input = SourceFile::open(source);
  if (!input) return copy_failure(CopyStage::kOpenSource, input.error().value());
  return copy_file_replacing(*input, target, chunk, on_chunk);
}

tl::expected<void, CopyFailure> copy_file_replacing(SourceFile& source, const std::string& target,
                                                    std::size_t chunk,
                                                    const ChunkCopied& on_chunk) {
  // Copies from the source's current file position, so a SourceFile already read from copies only
  // what is left.
  auto output = ReplacingFile::create(target);
  if (!output) return copy_failure(CopyStage::kCreateTarget, output.error().value());
  // Returning here destroys `output`, whose discard removes the unfinished temporary.
  if (auto copied = copy_data(source.descriptor(), *output, source.size(), chunk, on_chunk);
      !copied)
    return copied;
  // A failed commit counts as a write failure, the target side.
  if (auto committed = output->commit(); !committed)
    return copy_failure(CopyStage::kWrite, committed.error().value());
  return {};
}

tl::expected<void, CopyFailure> copy_new_file_at(const OpenFolder& from, const OpenFolder& to,
                                                 const std::string& name, std::uint64_t size,
                                                 std::size_t chunk, const ChunkCopied& on_chunk) {
  // The length read before is trusted: no fstat of the opened file. O_NOFOLLOW
  // keeps a link put there meanwhile from being followed.
  const int fd = ::openat(from.descriptor(), name.c_str(), kOpenSourceFlags | O_NOFOLLOW);
  // No fstat follows, so the kind of file opened here is not checked.
  if (fd < 0) return copy_failure(CopyStage::kOpenSource, errno);
  const Closing input(fd);
  auto output = ReplacingFile::create_at(to, name);
  if (!output) return copy_failure(CopyStage::kCreateTarget, output.error().value());
  if (auto copied = copy_data(fd, *output, size, chunk, on_chunk); !copied) return copied;
  // EEXIST is the only error reported as kTargetTaken; any other commit failure is kWrite.
  if (auto committed = output->commit_if_free(); !committed) {
    const int error = committed.error().value();
    return copy_failure(error == EEXIST ? CopyStage::kTargetTaken : CopyStage::kWrite, error);
  }
  return {};
}

namespace {
// Reads the link `name` relative to `folder_fd` and makes it again at `target`.
OsResult<void> copy_link_from(int folder_fd, const std::string& name, const std::string& target) {
  // readlinkat does not add a zero and cuts long contents silently, so a result that fills the
  // buffer is read again at double size. A 256-byte target fills 256, grows to 512, then reads 256
  // < 512 and stops.
  std::string content(256, '\0');
  for (;;) {
    const ssize_t length = ::readlinkat(folder_fd, name.c_str(), content.data(), content.size());
    if (length < 0) return last_os_error();
    if (static_cast<std::size_t>(length) < content.size()) {
      content.resize(static_cast<std::size_t>(length));
      break;
    }
    content.resize(content.size() * 2);
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The sibling lies in the target's folder, so rename stays on one file system and replaces the
    // target in one step.
    const std::string temporary = folder_prefix(target) + hidden_temporary_name();
    if (::symlink(content.c_str(), temporary.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return last_os_error();
    }
    // A failed rename removes the temporary link, leaving the target as it was.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
      const auto failure = last_os_error();
      ::unlink(temporary.c_str());
      return failure;
    }
    return {};
  }
  return os_error(EEXIST);
}

}  // namespace

OsResult<void> copy_link(const std::string& source, const std::string& target) {
  // The source is resolved from the current folder; the target path is used as given in both
  // variants.
  return copy_link_from(AT_FDCWD, source, target);
}

OsResult<void> copy_link_at(const OpenFolder& folder, const std::string& name,
                            const std::string& target) {
  return copy_link_from(folder.descriptor(), name, target);
}

bool is_same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // stat follows links, and a failure of either stat gives false.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool is_same_file(const std::string& a, const FileStat& seen) {
  struct stat info {};
  return ::stat(a.c_str(), &info) == 0 && info.st_dev == seen.device && info.st_ino == seen.inode;
}

bool lies_within(const std::string& posix_path, const FileStat& folder) {
  // The nearest ancestor that exists: a target is often not there yet.
  std::string existing = posix_path;
  int fd = -1;
  // A missing or non-folder component sends the walk to the parent: "/a/b/new/f" tries "/a/b/new",
  // then "/a/b". "/x" becomes "/", and a relative path with no slash gives false.
  while ((fd = ::open(existing.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) < 0) {
    const auto slash = existing.find_last_of('/');
    if (slash == std::string::npos || existing == "/") return false;
    existing.resize(slash == 0 ? 1 : slash);
  }
  // Up through "..", which crosses mount points and ignores how the path was written.
  for (;;) {
    // Closes this level's descriptor at the end of each round; `up` becomes the next round's fd.
    const Closing closing(fd);
    const auto here = stat_at(fd, "", FollowLinks::kYes);
    if (!here) return false;
    if (here->device == folder.device && here->inode == folder.inode) return true;
    const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (up < 0) return false;
    const auto above = stat_at(up, "", FollowLinks::kYes);
    // At the root, ".." is the root itself, so the same device and inode mean the top was reached
    // without a match. `up` is closed here because no Closing owns it.
    if (!above || (above->device == here->device && above->inode == here->inode)) {
      ::close(up);
      return false;
    }
    fd = up;
  }
}

void remove_stale_temporaries(const OpenFolder& folder) {
  remove_stale_temporaries_in(folder.descriptor());
}

OsResult<void> rename_replacing(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
  return {};
}

// Only the value is compared, not the category.
bool is_cross_device(std::error_code error) { return error.value() == EXDEV; }

OsResult<std::string> canonical_path(const std::string& posix_path) {
  // With a null buffer realpath allocates the result, which is copied and then freed.
  char* resolved = ::realpath(posix_path.c_str(), nullptr);
  if (resolved == nullptr) return last_os_error();
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace olvane::platform
