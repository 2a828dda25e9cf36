#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/directory_reader.h"
#include "platform/file_stat.h"
#include "platform/hidden_temporary.h"
#include "platform/random.h"

namespace olvane::platform {
namespace {

constexpr std::string_view kStart = ".olvane-";
constexpr std::string_view kEnd = ".part";
constexpr std::size_t kTokenDigits = 16;
constexpr const char* kMark = "user.olvane.leftover";

// Exactly the names hidden_temporary_name gives.
bool is_temporary_name(std::string_view name) {
  if (name.size() != kStart.size() + kTokenDigits + kEnd.size() || !name.starts_with(kStart) ||
      !name.ends_with(kEnd))
    return false;
  const auto token = name.substr(kStart.size(), kTokenDigits);
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_marked(int fd) { return ::fgetxattr(fd, kMark, nullptr, 0) >= 0; }

}  // namespace

std::string hidden_temporary_name() {
  return std::string(kStart) + unique_token() + std::string(kEnd);
}

OsResult<HiddenTemporary> create_hidden_temporary(int folder_fd, const std::string& prefix,
                                                  int access, mode_t mode) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = prefix + hidden_temporary_name();
    UniqueFd file(::openat(folder_fd, name.c_str(),
                           access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.valid()) {
      if (errno == EEXIST) continue;
      return last_os_error();
    }
    // Locked before it is marked: a clean-up that reached it first finds no
    // mark and leaves it (this lock waits for that clean-up to let go); one
    // that comes later finds it locked.
    while (::flock(file.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    mark_hidden_temporary(file.get());
    return HiddenTemporary{std::move(file), std::move(name)};
  }
  return os_error(EEXIST);
}

void unmark_hidden_temporary(int fd) noexcept { ::fremovexattr(fd, kMark); }

void mark_hidden_temporary(int fd) noexcept { ::fsetxattr(fd, kMark, "1", 1, 0); }

void remove_stale_temporaries_in(int folder_descriptor) {
  ReadOptions options;
  options.detail = EntryDetail::kTypes;
  const auto entries = read_directory_at(folder_descriptor, ".", options);
  if (!entries) return;
  for (const DirEntry& entry : *entries) {
    if (entry.is_dir || entry.is_symlink || !is_temporary_name(entry.name)) continue;
    const char* name = entry.name.c_str();
    const UniqueFd file(
        ::openat(folder_descriptor, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) continue;
    // A writer holds its lock; only our own mark makes the file ours; and the
    // name must still be this file.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 || !is_marked(file.get())) continue;
    const auto opened = stat_at(file.get(), "", FollowLinks::kNo);
    const auto named = stat_at(folder_descriptor, name, FollowLinks::kNo);
    if (opened && named && opened->kind == FileKind::kFile && opened->inode == named->inode &&
        opened->device == named->device)
      ::unlinkat(folder_descriptor, name, 0);
  }
}

}  // namespace olvane::platform
