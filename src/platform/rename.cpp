/*
 * Renames without replacing. renameat2 with RENAME_NOREPLACE refuses an existing target in one
 * step. When it fails with EEXIST, or the file system lacks the flag, the (device, inode) pairs of
 * both paths decide whether the target is the source itself; only then does plain rename proceed.
 */
#include "platform/rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace olvane::platform {
namespace {

// lstat, so a dangling link still counts as existing.
bool exists_itself(const std::string& posix_path) {
  struct stat info {};
  return ::lstat(posix_path.c_str(), &info) == 0;
}

// Plain rename(2) once `to` is known to be `from` itself or absent.
OsResult<void> rename_over(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_os_error();
  return {};
}

}  // namespace

OsResult<FileIdentity> identity_of(const std::string& posix_path) {
  struct stat info {};
  if (::lstat(posix_path.c_str(), &info) != 0) return last_os_error();
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

OsResult<void> rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // errno is saved because the calls below overwrite it.
  const int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // No RENAME_NOREPLACE here (some network and FUSE file systems).
    if (exists_itself(to)) {
      auto source = identity_of(from);
      auto target = identity_of(to);
      if (!source) return tl::unexpected(source.error());
      // A target that cannot be stat'ed counts as a different entry.
      if (!target || *source != *target) return os_error(EEXIST);
    }
    return rename_over(from, to);
  }
  if (error != EEXIST) return os_error(error);
  auto source = identity_of(from);
  if (!source) return tl::unexpected(source.error());
  auto target = identity_of(to);
  // For example, "a.txt" to "A.TXT" on a case-insensitive file system fails with EEXIST, yet both
  // share one identity, so the rename goes ahead.
  if (!target || *source != *target) return os_error(EEXIST);
  return rename_over(from, to);
}

}  // namespace olvane::platform
