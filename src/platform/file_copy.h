// Copying and moving single entries: the Linux stand-in for CopyFileEx with a
// progress routine and for MoveFileEx. A file is never written in place: the
// bytes go to a new file (ReplacingFile) that takes the target's name only
// once it is complete, so a failed or stopped copy leaves the target as it
// was. Data moves with copy_file_range (reflinks and in-kernel copies where
// the file system allows), falling back to read/write. Folder copies reach
// their files by name through open folders (OpenFolder and the *at() calls),
// so the kernel does not walk the whole path again for every file.
//
// Every call blocks on the file system: run it on the blocking pool. Any
// thread; one object belongs to one thread at a time.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/file_stat.h"
#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

// Where a copy went wrong, so that callers can name the side that failed.
// kTargetTaken: copy_new_file_at found its target name taken when it came
// to rename the finished file into place.
enum class CopyStage { kOpenSource, kCreateTarget, kRead, kWrite, kStopped, kTargetTaken };

struct CopyFailure {
  CopyStage stage = CopyStage::kRead;
  std::error_code error;
};

// Told the size of each chunk once it is written; answering false stops the
// copy (CopyStage::kStopped) and the temporary file is removed.
using ChunkCopied = std::function<bool(std::uint64_t bytes)>;

// Copies the regular file `source` (links followed) to `target`, replacing
// whatever file is there only when every byte has been written. The new file
// gets fresh timestamps and the permissions 0666 less the umask. `chunk` is
// the most bytes moved between two calls of `on_chunk`. The copy ends once
// the length the file had when opened has moved (at its real end when it
// reports no length, as the files of /proc do).
[[nodiscard]] tl::expected<void, CopyFailure> copy_file_replacing(const std::string& source,
                                                                  const std::string& target,
                                                                  std::size_t chunk,
                                                                  const ChunkCopied& on_chunk);

// A folder held open so that the entries in it are reached by name.
class OpenFolder {
 public:
  // Fails with the errno of open(2) (ENOENT, ENOTDIR, EACCES, ...).
  [[nodiscard]] static OsResult<OpenFolder> open(const std::string& posix_path);
  // The folder `name` inside `parent`, reached without following a link: a
  // link there fails with ELOOP, anything else that is not a folder with
  // ENOTDIR.
  [[nodiscard]] static OsResult<OpenFolder> open_at(const OpenFolder& parent,
                                                    const std::string& name);
  // Creates the folder `name` inside `parent` (EEXIST when anything is there)
  // and opens it.
  [[nodiscard]] static OsResult<OpenFolder> create_at(const OpenFolder& parent,
                                                      const std::string& name);

  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&&) = delete;
  OpenFolder(const OpenFolder&) = delete;
  ~OpenFolder();

  [[nodiscard]] int descriptor() const { return fd_; }

 private:
  explicit OpenFolder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Copies the regular file `name` of `from` (links not followed: a link there
// fails to open with ELOOP) to the same name in `to`, where nothing was
// found just before. `size` is the source's length as read just before; a
// file with a length is copied until that many bytes have moved, so a small
// file takes a single copy_file_range. The finished file is renamed into place only while the
// name is still free: if something appeared there meanwhile, the copy is
// removed and the call fails with CopyStage::kTargetTaken. Both folders must
// stay open during the call.
[[nodiscard]] tl::expected<void, CopyFailure> copy_new_file_at(
    const OpenFolder& from, const OpenFolder& to, const std::string& name, std::uint64_t size,
    std::size_t chunk, const ChunkCopied& on_chunk);

// Recreates the symbolic link `source` (not followed) at `target` with the
// same content, replacing whatever file or link is there.
[[nodiscard]] OsResult<void> copy_link(const std::string& source, const std::string& target);
// The same for the link `name` of the open folder.
[[nodiscard]] OsResult<void> copy_link_at(const OpenFolder& folder, const std::string& name,
                                          const std::string& target);

// True when both paths (links followed) name the same file: same device and
// inode. False when either cannot be read.
[[nodiscard]] bool is_same_file(const std::string& a, const std::string& b);
// The same for a path and a file as `seen` described it.
[[nodiscard]] bool is_same_file(const std::string& a, const FileStat& seen);

// True when `posix_path` is the folder `folder` or lies inside it, whatever
// the spelling: the path's nearest existing ancestor (links followed) and each
// folder above it are compared with `folder` by device and inode.
[[nodiscard]] bool lies_within(const std::string& posix_path, const FileStat& folder);

// Removes the temporary files that copies interrupted before they finished
// (a crash, a kill) left in `folder`: only those this program marked as its
// own, and none a running copy still writes (see hidden_temporary.h).
// Failures are ignored.
void remove_stale_temporaries(const OpenFolder& folder);

// rename(2): moves `from` to `to` within one file system, replacing a file at
// `to` (and an empty folder, for a folder). Fails with EXDEV across file
// systems; see is_cross_device.
[[nodiscard]] OsResult<void> rename_replacing(const std::string& from, const std::string& to);

[[nodiscard]] bool is_cross_device(std::error_code error);

// realpath(3): the absolute path with every link and "." or ".." resolved.
[[nodiscard]] OsResult<std::string> canonical_path(const std::string& posix_path);

// A new file that takes the name `target` only once it is complete. Where the
// file system allows it the file has no name until then (O_TMPFILE, linked in
// by commit), so a crash leaves nothing behind; elsewhere it is written under
// a hidden temporary sibling, locked and marked as ours while it is written,
// which remove_stale_temporaries clears away after a crash. Dropped without
// commit, the file is removed.
class ReplacingFile {
 public:
  // Fails with the errno of creating the file (ENOENT when the folder is
  // missing, EACCES, ...).
  [[nodiscard]] static OsResult<ReplacingFile> create(const std::string& target);
  // The same for the name `target` in `folder`, which must stay open as long
  // as this object lives.
  [[nodiscard]] static OsResult<ReplacingFile> create_at(const OpenFolder& folder,
                                                         const std::string& target);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Writes all of `data`.
  [[nodiscard]] OsResult<void> write(std::span<const char> data);
  // Closes the file and puts it in place of the target.
  [[nodiscard]] OsResult<void> commit();
  // Closes the file and gives it the target's name only if nothing is there
  // (EEXIST otherwise, and the file is dropped).
  [[nodiscard]] OsResult<void> commit_if_free();

  [[nodiscard]] int descriptor() const { return fd_; }

 private:
  ReplacingFile(int folder, int fd, std::string prefix, std::string temporary, std::string target);
  [[nodiscard]] static OsResult<ReplacingFile> create_in(int folder, const std::string& prefix,
                                                         const std::string& target);
  [[nodiscard]] OsResult<void> rename_into_place(unsigned flags);
  [[nodiscard]] OsResult<void> link_into_place(bool replacing);
  void discard();

  int folder_ = -1;  // the folder all names are relative to, or AT_FDCWD
  int fd_ = -1;
  std::string prefix_;     // the folder part of the names, when relative to AT_FDCWD
  std::string temporary_;  // the temporary name; empty for an unnamed file
  std::string target_;
  bool committed_ = false;
};

// A regular file opened for reading. Anything else fails: a folder with
// EISDIR, another kind with EINVAL.
class SourceFile {
 public:
  // With FollowLinks::kNo, a link at the path's last component fails with ELOOP.
  [[nodiscard]] static OsResult<SourceFile> open(const std::string& posix_path,
                                                 FollowLinks follow = FollowLinks::kYes);
  // The file `name` of the open folder; a link there fails with ELOOP.
  [[nodiscard]] static OsResult<SourceFile> open_at(const OpenFolder& folder,
                                                    const std::string& name);

  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&&) = delete;
  SourceFile(const SourceFile&) = delete;
  ~SourceFile();

  // Up to `out.size()` bytes; 0 at the end of the file.
  [[nodiscard]] OsResult<std::size_t> read(std::span<char> out);

  [[nodiscard]] int descriptor() const { return fd_; }
  // The length when it was opened (0 for the files of /proc, whatever they hold).
  [[nodiscard]] std::uint64_t size() const { return size_; }
  // Whether this is the file `seen` describes (same device and inode).
  [[nodiscard]] bool is(const FileStat& seen) const {
    return device_ == seen.device && inode_ == seen.inode;
  }

 private:
  SourceFile(int fd, const struct stat& info);
  [[nodiscard]] static OsResult<SourceFile> from_descriptor(OsResult<UniqueFd> opened);
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

// copy_file_replacing from a file already open.
[[nodiscard]] tl::expected<void, CopyFailure> copy_file_replacing(SourceFile& source,
                                                                  const std::string& target,
                                                                  std::size_t chunk,
                                                                  const ChunkCopied& on_chunk);

}  // namespace olvane::platform
