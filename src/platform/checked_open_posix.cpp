/*
 * Opens a path without following a final link and reads back the open descriptor's current path
 * and status. Each function is one system call wrapped into an OsResult. A caller opens first,
 * then calls descriptor_path and descriptor_stat on that same descriptor to check what it really
 * holds.
 */
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include "platform/checked_open.h"

namespace olvane::platform {

OsResult<UniqueFd> open_no_follow(const std::string& posix_path, OpenKind kind) {
  int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  if (kind == OpenKind::kFolder) flags |= O_DIRECTORY;
  // kLookOnly replaces the whole flag set: with O_PATH, read-only and O_NONBLOCK have no effect,
  // and a final link is opened as the link itself instead of failing with ELOOP.
  if (kind == OpenKind::kLookOnly) flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  const int fd = ::open(posix_path.c_str(), flags);
  if (fd < 0) return last_os_error();
  return UniqueFd(fd);
}

OsResult<std::string> descriptor_path(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string target(PATH_MAX, '\0');
  const ssize_t size = ::readlink(link.c_str(), target.data(), target.size());
  if (size < 0) return last_os_error();
  // readlink neither terminates nor reports truncation, so a result that fills the whole PATH_MAX
  // buffer may have been cut and is refused.
  if (static_cast<std::size_t>(size) >= target.size())
    return tl::unexpected(std::make_error_code(std::errc::filename_too_long));
  target.resize(static_cast<std::size_t>(size));
  return target;
}

OsResult<struct stat> descriptor_stat(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return last_os_error();
  return info;
}

}  // namespace olvane::platform
