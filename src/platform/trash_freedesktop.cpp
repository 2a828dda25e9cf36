/*
 * Both public calls go through trash_place_for, which picks the Trash by the entry's device and
 * creates its missing folders. move_to_trash then tries candidate names in turn. Creating the info
 * file with O_EXCL reserves a name, and the entry is renamed into files/ under it. A name taken in
 * either folder sends it to the next candidate, after removing any info file it made.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/entry_create.h"
#include "platform/rename.h"
#include "platform/trash.h"

namespace olvane::platform {
namespace {

std::string parent_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string data_home() {
  // Only an absolute XDG_DATA_HOME counts; otherwise $HOME/.local/share, or "//.local/share" when
  // HOME is unset.
  if (const char* set = std::getenv("XDG_DATA_HOME"); set && set[0] == '/') return set;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "/") + "/.local/share";
}

OsResult<dev_t> device_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return last_os_error();
  return info.st_dev;
}

// A folder that exists as a real folder (not a link), created 0700 if missing.
OsResult<void> ensure_private_folder(const std::string& path) {
  // An existing folder is accepted; lstat then turns away a link or a file in its place with
  // ENOTDIR.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return last_os_error();
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return last_os_error();
  if (!S_ISDIR(info.st_mode)) return os_error(ENOTDIR);
  return {};
}

OsResult<void> ensure_trash_layout(const std::string& trash) {
  return ensure_private_folder(trash)
      .and_then([&] { return ensure_private_folder(trash + "/files"); })
      .and_then([&] { return ensure_private_folder(trash + "/info"); });
}

// The highest folder above `path` on the same device: the mount point.
std::string mount_top(std::string path, dev_t device) {
  // Climbs while the parent is on the same device or until "/": from /mnt/usb/a with /mnt/usb a
  // mount, the parent /mnt differs, so /mnt/usb is returned.
  while (path != "/") {
    const std::string parent = parent_of(path);
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0 || info.st_dev != device) break;
    path = parent;
  }
  return path;
}

struct TrashPlace {
  std::string folder;
  std::string top;  // empty for the home Trash, whose info paths are absolute
};

OsResult<TrashPlace> trash_place_for(const std::string& posix_path) {
  struct stat entry {};
  if (::lstat(posix_path.c_str(), &entry) != 0) return last_os_error();
  const std::string home = data_home();
  (void)create_folder_tree(home);
  if (auto home_device = device_of(home); home_device && *home_device == entry.st_dev) {
    const std::string folder = home + "/Trash";
    if (auto ready = ensure_trash_layout(folder); !ready) return tl::unexpected(ready.error());
    return TrashPlace{folder, ""};
  }
  const std::string top = mount_top(parent_of(posix_path), entry.st_dev);
  const std::string uid = std::to_string(::getuid());
  const std::string shared = (top == "/" ? "" : top) + "/.Trash";
  struct stat shared_info {};
  if (::lstat(shared.c_str(), &shared_info) == 0 && S_ISDIR(shared_info.st_mode) &&
      (shared_info.st_mode & S_ISVTX)) {
    const std::string folder = shared + "/" + uid;
    if (ensure_trash_layout(folder)) return TrashPlace{folder, top};
  }
  const std::string folder = (top == "/" ? "" : top) + "/.Trash-" + uid;
  if (auto ready = ensure_trash_layout(folder); !ready) return tl::unexpected(ready.error());
  return TrashPlace{folder, top};
}

std::string deletion_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Attempt n > 0 inserts .(n+1) before the last extension: "a.txt" gives "a.2.txt", "a.3.txt", and
// so on; with no dot, or only a leading one, the number goes at the end (".bashrc.2").
std::string candidate_name(const std::string& name, int attempt) {
  if (attempt == 0) return name;
  const auto dot = name.find_last_of('.');
  const std::string number = "." + std::to_string(attempt + 1);
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

OsResult<void> write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // write may take fewer bytes than asked; the loop resumes after them and repeats a call
    // interrupted by a signal.
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    done += static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

std::string trash_info_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~' || byte == '/';
    if (keep) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

OsResult<std::string> trash_folder_for(const std::string& posix_path) {
  return trash_place_for(posix_path).map([](TrashPlace place) { return place.folder; });
}

OsResult<std::string> move_to_trash(const std::string& posix_path) {
  auto place = trash_place_for(posix_path);
  if (!place) return tl::unexpected(place.error());
  // A mount Trash records the path relative to top: with top "/mnt/usb", "/mnt/usb/a/b" becomes
  // "a/b"; with top "/" only the leading slash goes.
  std::string recorded = posix_path;
  if (!place->top.empty() && place->top != "/")
    recorded = posix_path.substr(place->top.size() + 1);
  else if (!place->top.empty())
    recorded = posix_path.substr(1);
  const std::string info_text = "[Trash Info]\nPath=" + trash_info_path(recorded) +
                                "\nDeletionDate=" + deletion_date() + "\n";
  const std::string name = name_of(posix_path);
  for (int attempt = 0; attempt < 10000; ++attempt) {
    const std::string candidate = candidate_name(name, attempt);
    const std::string info = place->folder + "/info/" + candidate + ".trashinfo";
    // O_EXCL fails with EEXIST when the name is taken, so two moves never share an info file.
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return last_os_error();
    }
    auto written = write_all(fd, info_text);
    ::close(fd);
    // A failed write removes the info file, so nothing is listed that was never moved.
    if (!written) {
      ::unlink(info.c_str());
      return tl::unexpected(written.error());
    }
    auto moved = rename_no_replace(posix_path, place->folder + "/files/" + candidate);
    if (moved) return candidate;
    ::unlink(info.c_str());
    // On EEXIST the name is taken in files/, so the next candidate is tried; any other error ends
    // the call with its info file already removed.
    if (moved.error().value() != EEXIST) return tl::unexpected(moved.error());
  }
  return os_error(EEXIST);
}

}  // namespace olvane::platform
