/*
 * Implements FolderReader. open and open_at obtain a folder descriptor, and from records that
 * folder's device. next walks getdents64 records held in a heap Batch, refilling it once consumed,
 * and classifies each entry with one statx. Folders whose device differs from the listed one
 * become mount points, and links get a second statx that follows them. take_folder and moves leave
 * -1 behind, which makes next return false.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dot_entries.h"
#include "platform/folder_reader.h"
#include "platform/long_path.h"

namespace olvane::platform {

// filled is the byte count of the last getdents64 call and offset the next record's start; offset
// at or past filled means a refill is due.
struct FolderReader::Batch {
  static constexpr std::size_t kBytes = 32 * 1024;
  char buffer[kBytes];
  long filled = 0;
  long offset = 0;
};

namespace {

constexpr unsigned kEntryFields = STATX_TYPE | STATX_SIZE;

std::uint64_t device_of(const struct statx& info) {
  // The major number goes in the high 32 bits and the minor in the low; these values are only
  // compared with others made the same way.
  return (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
}

bool is_mount_root(const struct statx& info, std::uint64_t parent_device) {
  if (device_of(info) != parent_device) return true;
  // The mount-root attribute counts only when stx_attributes_mask says the kernel can report it.
  return (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

ItemKind link_kind(int dir_fd, const char* name) {
  struct statx target {};
  // Without AT_SYMLINK_NOFOLLOW this statx follows the link; a dangling or unreadable target fails
  // and is reported as a file link.
  if (::statx(dir_fd, name, AT_NO_AUTOMOUNT, STATX_TYPE, &target) == 0 && S_ISDIR(target.stx_mode))
    return ItemKind::kFolderLink;
  return ItemKind::kFileLink;
}

}  // namespace

OsResult<FolderReader> FolderReader::open(const std::string& posix_path, bool follow_link) {
  const int flags = O_RDONLY | O_DIRECTORY | (follow_link ? 0 : O_NOFOLLOW);
  auto opened = open_long_path(AT_FDCWD, posix_path, flags);
  if (!opened) return tl::unexpected(opened.error());
  return from(std::move(*opened));
}

OsResult<FolderReader> FolderReader::open_at(int parent_fd, const std::string& name) {
  UniqueFd folder(
      ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) return last_os_error();
  return from(std::move(folder));
}

OsResult<FolderReader> FolderReader::from(UniqueFd folder) {
  struct statx self {};
  // An empty path with AT_EMPTY_PATH describes the opened folder itself, giving the device that
  // next compares against.
  if (::statx(folder.get(), "", AT_EMPTY_PATH, STATX_TYPE, &self) != 0) return last_os_error();
  return FolderReader(folder.release(), device_of(self));
}

UniqueFd FolderReader::take_folder() { return UniqueFd(std::exchange(fd_, -1)); }

FolderReader::FolderReader(int fd, std::uint64_t device)
    : fd_(fd), device_(device), batch_(std::make_unique<Batch>()) {}

FolderReader::FolderReader(FolderReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), device_(other.device_), batch_(std::move(other.batch_)) {}

FolderReader& FolderReader::operator=(FolderReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    batch_ = std::move(other.batch_);
  }
  return *this;
}

FolderReader::~FolderReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderReader::next(FolderItem& item) {
  if (fd_ < 0) return false;
  Batch& batch = *batch_;
  for (;;) {
    if (batch.offset >= batch.filled) {
      batch.filled = ::getdents64(fd_, batch.buffer, Batch::kBytes);
      batch.offset = 0;
      // Zero marks the end of the folder and a negative value a read error; both end the listing.
      if (batch.filled <= 0) return false;
    }
    const auto* record = reinterpret_cast<const struct dirent64*>(batch.buffer + batch.offset);
    batch.offset += record->d_reclen;
    const char* name = record->d_name;
    if (is_dot_or_dot_dot(name)) continue;
    struct statx info {};
    // Links are not followed and automounts are not triggered, so the entry's own type is read; a
    // failure skips the entry.
    if (::statx(fd_, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kEntryFields, &info) != 0)
      continue;
    item.name = std::string_view(name, std::strlen(name));
    item.size = 0;
    if (S_ISREG(info.stx_mode)) {
      item.kind = ItemKind::kFile;
      item.size = info.stx_size;
    } else if (S_ISDIR(info.stx_mode)) {
      item.kind = is_mount_root(info, device_) ? ItemKind::kMountPoint : ItemKind::kFolder;
    } else if (S_ISLNK(info.stx_mode)) {
      item.kind = link_kind(fd_, name);
    } else {
      item.kind = ItemKind::kSpecial;
    }
    return true;
  }
}

}  // namespace olvane::platform
