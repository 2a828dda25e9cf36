// One folder's entries with their kind and size: the Linux stand-in for a
// large-fetch FindFirstFileExW / FindNextFileW listing at the basic
// information level, as the folder-totals walks and the disk usage tree use
// it. Names come from getdents64 in 32 KiB batches and each entry gets one
// statx relative to the open folder (type and size only, links never
// followed), so no file is ever opened.
//
// Mount points stand in for Windows mount points: a folder whose device
// differs from the listed folder's, or that the kernel marks as the root of
// a mount (a bind mount of the same file system), is reported as
// kMountPoint; walks neither enter nor count it. A symbolic link is a
// reparse point: kFolderLink when its target is a folder, else kFileLink
// (a dangling link included), with size 0 as a Windows listing reports it.
// FIFOs, sockets and devices are kSpecial: listed, never opened.
//
// Calls block on the file system; run them on the blocking pool or a
// thread of the caller's own. One reader belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

enum class ItemKind : std::uint8_t {
  kFile,
  kFolder,
  kFileLink,
  kFolderLink,
  kMountPoint,
  kSpecial
};

struct FolderItem {
  std::string_view name;  // raw bytes, valid until the next call to next()
  ItemKind kind = ItemKind::kFile;
  std::uint64_t size = 0;  // a regular file's length; 0 for every other kind
};

class FolderReader {
 public:
  // Opens `posix_path` (of any length, see long_path.h) for listing. The
  // folder itself may be a link or a mount point (the start of a walk is
  // always entered) unless `follow_link` is false, when a link fails with
  // ELOOP. Fails with the errno of open (ENOENT, ENOTDIR, EACCES, ...).
  [[nodiscard]] static OsResult<FolderReader> open(const std::string& posix_path,
                                                   bool follow_link = true);

  // Opens the folder `name` inside the open folder `parent_fd`; a link there
  // is not followed and fails. Fails with the errno of openat.
  [[nodiscard]] static OsResult<FolderReader> open_at(int parent_fd, const std::string& name);

  FolderReader(FolderReader&& other) noexcept;
  FolderReader& operator=(FolderReader&& other) noexcept;
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;
  ~FolderReader();

  // The next entry ("." and ".." left out); false at the end of the folder
  // or at a read error. Entries that vanish before their statx are skipped;
  // an entry whose metadata cannot be read otherwise is skipped too.
  [[nodiscard]] bool next(FolderItem& item);

  // Gives up the open folder, for opening the folders in it with open_at;
  // the reader then lists nothing more.
  [[nodiscard]] UniqueFd take_folder();

 private:
  struct Batch;
  FolderReader(int fd, std::uint64_t device);
  [[nodiscard]] static OsResult<FolderReader> from(UniqueFd folder);

  int fd_ = -1;
  std::uint64_t device_ = 0;
  std::unique_ptr<Batch> batch_;
};

}  // namespace olvane::platform
