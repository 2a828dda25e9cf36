#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/entry_at.h"

namespace olvane::platform {
namespace {

// The umask, read without changing it: umask(2) can only be read by setting
// it, which would race with files other threads create.
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("Umask:")) continue;
    try {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
    } catch (const std::exception&) {
      break;
    }
  }
  return 022;
}

}  // namespace

OsResult<UniqueFd> create_private_file_at(int folder_fd, const std::string& name) {
  const int fd =
      ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return last_os_error();
  return UniqueFd(fd);
}

OsResult<void> give_default_file_mode(int fd) {
  if (::fchmod(fd, 0666 & ~current_umask()) != 0) return last_os_error();
  return {};
}

OsResult<void> rename_no_replace_at(int folder_fd, const std::string& from, const std::string& to) {
  if (::renameat2(folder_fd, from.c_str(), folder_fd, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL) return last_os_error();
  // linkat never replaces: it fails with EEXIST when the name is taken.
  if (::linkat(folder_fd, from.c_str(), folder_fd, to.c_str(), 0) != 0) return last_os_error();
  ::unlinkat(folder_fd, from.c_str(), 0);
  return {};
}

void remove_file_at(int folder_fd, const std::string& name) noexcept {
  ::unlinkat(folder_fd, name.c_str(), 0);
}

}  // namespace olvane::platform
