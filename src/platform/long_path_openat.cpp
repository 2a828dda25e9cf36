#include <fcntl.h>
#include <limits.h>

#include <cerrno>
#include <string_view>

#include "platform/long_path.h"

namespace olvane::platform {
namespace {

// The most bytes of a path one call takes, its NUL left out.
constexpr std::size_t kLongest = PATH_MAX - 1;

}  // namespace

OsResult<ReachedPath> reach_long_path(int base_fd, const std::string& path) {
  ReachedPath reached;
  reached.folder = base_fd;
  std::string_view rest = path;
  while (rest.size() > kLongest) {
    // The longest leading piece that ends before a "/" and fits; a lone
    // leading "/" is no piece.
    const std::size_t cut = rest.rfind('/', kLongest);
    if (cut == std::string_view::npos || cut == 0) return os_error(ENAMETOOLONG);
    const std::string piece(rest.substr(0, cut));
    UniqueFd folder(::openat(reached.folder, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return last_os_error();
    reached.held = std::move(folder);
    reached.folder = reached.held.get();
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  }
  reached.rest = rest.empty() ? "." : std::string(rest);
  return reached;
}

OsResult<UniqueFd> open_long_path(int base_fd, const std::string& path, int flags) {
  if (path.size() <= kLongest) {
    UniqueFd fd(::openat(base_fd, path.c_str(), flags | O_CLOEXEC));
    if (!fd.valid()) return last_os_error();
    return fd;
  }
  auto reached = reach_long_path(base_fd, path);
  if (!reached) return tl::unexpected(reached.error());
  UniqueFd fd(::openat(reached->folder, reached->rest.c_str(), flags | O_CLOEXEC));
  if (!fd.valid()) return last_os_error();
  return fd;
}

}  // namespace olvane::platform
