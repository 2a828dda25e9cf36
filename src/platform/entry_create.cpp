/*
 * Creates folders and empty files, either by path or relative to open folder descriptors.
 * create_folder_tree climbs upward through make_levels only when mkdir reports ENOENT, while
 * create_folders_at walks down one opened level at a time. Both record the levels they made and
 * remove them deepest first when a later level fails. Names are checked by is_single_name before
 * any mkdirat.
 */
#include "platform/entry_create.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace olvane::platform {
namespace {

// One component: not empty, not "." or "..", no "/".
bool is_single_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool is_folder(const std::string& posix_path) {
  struct stat info {};
  return ::stat(posix_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b//c/" -> "/a/b"; none for "/" and for a name without a folder.
std::string parent_of(const std::string& posix_path) {
  // Example: "/a/b//c/" drops the trailing slash, finds the slash before c, then drops the run of
  // slashes to give "/a/b"; "/x" gives "/".
  auto end = posix_path.find_last_not_of('/');
  if (end == std::string::npos) return {};
  const auto slash = posix_path.rfind('/', end);
  if (slash == std::string::npos) return {};
  end = posix_path.find_last_not_of('/', slash);
  return end == std::string::npos ? "/" : posix_path.substr(0, end + 1);
}

// mkdir of the whole path first; only when a level above is missing, that
// level is made and the path tried again. Records what it made.
OsResult<void> make_levels(const std::string& posix_path, std::vector<std::string>& created) {
  if (::mkdir(posix_path.c_str(), 0777) == 0) {
    created.push_back(posix_path);
    return {};
  }
  int error = errno;
  // Only ENOENT means a missing level above; other errors go straight to the folder check.
  if (error == ENOENT) {
    const std::string parent = parent_of(posix_path);
    if (parent.empty() || parent == posix_path) return os_error(error);
    // The parent is made before this level, so created lists levels top-first.
    if (auto made = make_levels(parent, created); !made) return made;
    if (::mkdir(posix_path.c_str(), 0777) == 0) {
      created.push_back(posix_path);
      return {};
    }
    error = errno;
  }
  // An entry that is already a folder, or a link to one, counts as success; a file keeps mkdir's
  // EEXIST.
  if (is_folder(posix_path)) return {};
  return os_error(error);
}

}  // namespace

OsResult<void> create_folder_tree(const std::string& posix_path) {
  std::vector<std::string> created;
  auto made = make_levels(posix_path, created);
  if (!made) {
    // Reverse order removes the deepest level first, since rmdir fails on a folder that still
    // holds one.
    for (auto undo = created.rbegin(); undo != created.rend(); ++undo) ::rmdir(undo->c_str());
  }
  return made;
}

OsResult<OpenFolder> create_folders_at(const OpenFolder& top,
                                       const std::vector<std::string>& names) {
  std::vector<OpenFolder> levels;  // levels[i] is the folder names[i]
  std::vector<std::size_t> created;
  // The descriptor of the folder that holds names[index].
  const auto holder = [&](std::size_t index) {
    return index == 0 ? top.descriptor() : levels[index - 1].descriptor();
  };
  const auto failed = [&](int error) -> OsResult<OpenFolder> {
    for (auto undo = created.rbegin(); undo != created.rend(); ++undo)
      ::unlinkat(holder(*undo), names[*undo].c_str(), AT_REMOVEDIR);
    return os_error(error);
  };
  for (std::size_t index = 0; index < names.size(); ++index) {
    const std::string& name = names[index];
    if (!is_single_name(name)) return failed(EINVAL);
    // An existing entry is accepted here and left for open_at to accept or refuse.
    if (::mkdirat(holder(index), name.c_str(), 0777) == 0)
      created.push_back(index);
    else if (errno != EEXIST)
      return failed(errno);
    const OpenFolder& parent = index == 0 ? top : levels.back();
    auto opened = OpenFolder::open_at(parent, name);
    if (!opened) return failed(opened.error().value());
    levels.push_back(std::move(*opened));
  }
  // With no names, top is reopened through "." to give a new descriptor.
  if (levels.empty()) return OpenFolder::open_at(top, ".");
  return std::move(levels.back());
}

OsResult<void> create_new_file(const std::string& posix_path) {
  // O_EXCL with O_NOFOLLOW: any entry at the path, a link included, fails with EEXIST.
  const int fd =
      ::open(posix_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return last_os_error();
  ::close(fd);
  return {};
}

OsResult<void> create_folder_in(int folder_fd, const std::string& name) {
  if (!is_single_name(name)) return os_error(EINVAL);
  if (::mkdirat(folder_fd, name.c_str(), 0777) != 0) return last_os_error();
  return {};
}

}  // namespace olvane::platform
