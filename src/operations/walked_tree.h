// The folders a walk went through, opened again after it exactly as the walk
// saw them: the ZIP writer reads the files of a compressed tree only once
// the whole walk is over. A source folder is reopened by its path; every
// folder below it by its name through the folder above it, never through a
// link; and each must still be the folder the walk listed (same device and
// inode), so that nothing swapped into the tree since leads outside it.
//
// Blocking: runs on the operation's thread of the blocking pool; one object
// belongs to one thread.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_copy.h"
#include "platform/file_stat.h"
#include "platform/result.h"

namespace olvane::operations {

class WalkedTree {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  // A folder given as a source, as the walk saw it at `posix_path`; its index.
  [[nodiscard]] std::size_t add_source(std::string posix_path, const platform::FileStat& seen);
  // The folder `name` (raw) inside the folder `parent`, as the walk saw it.
  [[nodiscard]] std::size_t add_folder(std::size_t parent, std::string name,
                                       const platform::FileStat& seen);

  // Opens the folder `index` again, through the folders above it. A link on
  // the way fails with ELOOP, a file with ENOTDIR, another folder in the
  // place of one the walk saw with ESTALE. The folder stays open until the
  // next call, which starts from it when it lies on the way.
  [[nodiscard]] OsResult<const platform::OpenFolder*> open(std::size_t index);

 private:
  struct Folder {
    std::size_t parent = kNone;
    std::string name;  // the raw name in the parent; the POSIX path for a source
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };

  std::vector<Folder> folders_;
  std::optional<platform::OpenFolder> held_;
  std::size_t held_index_ = kNone;
};

// Whether `error` says that an entry is no longer what a walk saw there:
// replaced by a link, by a file or by another folder or file.
[[nodiscard]] bool is_replaced_entry(std::error_code error);

}  // namespace olvane::operations
