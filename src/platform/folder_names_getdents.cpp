/*
 * Lists a folder's names with the kinds its listing gives. It reads getdents64 records from a
 * stack buffer, reads no per-entry metadata, and caps how many names it collects.
 */
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/folder_names.h"
#include "platform/unique_fd.h"

namespace olvane::platform {
namespace {

// On the stack, so that no heap block is taken and faulted in for each
// listing.
constexpr std::size_t kNamesBufferBytes = 32 * 1024;

NamedKind kind_of(unsigned char d_type) {
  switch (d_type) {
    case DT_DIR:
      return NamedKind::kFolder;
    case DT_LNK:
      return NamedKind::kLink;
    case DT_UNKNOWN:
      return NamedKind::kUnknown;
    default:
      return NamedKind::kOther;
  }
}

}  // namespace

std::optional<std::vector<FolderName>> read_folder_names(int dir_fd, std::size_t max_entries) {
  // Opening "." afresh gives a readable descriptor that starts at the first entry, even when
  // dir_fd was opened with O_PATH.
  const UniqueFd dir(::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return std::nullopt;
  alignas(struct dirent64) char buffer[kNamesBufferBytes];
  std::vector<FolderName> names;
  for (;;) {
    const ssize_t filled = getdents64(dir.get(), buffer, kNamesBufferBytes);
    if (filled == 0) return names;
    if (filled < 0) return std::nullopt;
    for (ssize_t offset = 0; offset < filled;) {
      const auto* record = reinterpret_cast<const struct dirent64*>(buffer + offset);
      offset += record->d_reclen;
      const char* name = record->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      // The check comes before the push: with max_entries 2, two names succeed and a third gives
      // none.
      if (names.size() == max_entries) return std::nullopt;
      names.push_back({name, kind_of(record->d_type)});
    }
  }
}

}  // namespace olvane::platform
