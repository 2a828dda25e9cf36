/*
 * Removes files, links and folder trees with POSIX calls, and returns each failure as an OsResult
 * error.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/file_removal.h"

namespace olvane::platform {

OsResult<void> remove_tree(const std::string& posix_path) {
  std::error_code error;
  // remove_all removes links themselves rather than their targets, and a path that does not exist
  // is no error.
  std::filesystem::remove_all(posix_path, error);
  if (error) return tl::unexpected(error);
  return {};
}

OsResult<void> remove_file(const std::string& posix_path) {
  if (::unlinkat(AT_FDCWD, posix_path.c_str(), 0) != 0) return last_os_error();
  return {};
}

OsResult<void> remove_at(const OpenFolder& folder, const std::string& name, bool is_folder) {
  if (::unlinkat(folder.descriptor(), name.c_str(), is_folder ? AT_REMOVEDIR : 0) != 0)
    return last_os_error();
  return {};
}

}  // namespace olvane::platform
