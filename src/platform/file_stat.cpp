/*
 * Reads one object's metadata with a single statx call and converts it into FileStat: the kind
 * from the type bits, the permission bits alone, times in milliseconds, and the device and inode
 * numbers. stat_path is stat_at relative to the working folder. open_folder_for_stat opens a
 * folder with O_PATH for later stat_at calls on it or on names inside it.
 */
#include "platform/file_stat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/stat_folder.h"

namespace olvane::platform {
namespace {

constexpr unsigned kWantedFields =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_INO | STATX_NLINK;

// Example: tv_sec -2 and tv_nsec 250,000,000 (1.75 s before 1970) give -2000 + 250 = -1750.
std::int64_t to_ms(const struct statx_timestamp& time) {
  // tv_nsec is always in [0, 1e9), so this floors for times before 1970 too.
  return time.tv_sec * 1000 + time.tv_nsec / 1'000'000;
}

FileKind kind_of(std::uint16_t mode) {
  if (S_ISREG(mode)) return FileKind::kFile;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kSymlink;
  return FileKind::kOther;
}

}  // namespace

OsResult<FileStat> stat_at(int dir_fd, const char* name, FollowLinks follow) {
  int flags = AT_STATX_SYNC_AS_STAT | AT_NO_AUTOMOUNT;
  if (follow == FollowLinks::kNo) flags |= AT_SYMLINK_NOFOLLOW;
  // An empty name needs AT_EMPTY_PATH, which makes statx describe dir_fd itself.
  if (name[0] == '\0') flags |= AT_EMPTY_PATH;
  struct statx info {};
  if (statx(dir_fd, name, flags, kWantedFields, &info) != 0) return last_os_error();
  FileStat out;
  out.kind = kind_of(info.stx_mode);
  out.size = info.stx_size;
  out.mode = info.stx_mode & 07777;
  out.modified_ms = to_ms(info.stx_mtime);
  // stx_mask tells which fields the file system filled; without a birth time, the modification
  // time is used.
  out.created_ms = (info.stx_mask & STATX_BTIME) != 0 ? to_ms(info.stx_btime) : out.modified_ms;
  out.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  out.inode = info.stx_ino;
  out.links = info.stx_nlink;
  return out;
}

OsResult<UniqueFd> open_folder_for_stat(const std::string& posix_dir) {
  const int fd = ::open(posix_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_os_error();
  return UniqueFd(fd);
}

OsResult<FileStat> stat_path(const std::string& posix_path, FollowLinks follow) {
  return stat_at(AT_FDCWD, posix_path.c_str(), follow);
}

}  // namespace olvane::platform
