// Copying and moving single entries: the Linux stand-in for CopyFileEx with a
// progress routine and for MoveFileEx. A file is never written in place: the
// bytes go to a hidden temporary sibling that is renamed over the target only
// once it is complete, so a failed or stopped copy leaves the target as it
// was. Data moves with copy_file_range (reflinks and in-kernel copies where
// the file system allows), falling back to read/write.
//
// Every call blocks on the file system: run it on the blocking pool. Any
// thread; one object belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/result.h"

namespace olvane::platform {

// Where a copy went wrong, so that callers can name the side that failed.
enum class CopyStage { kOpenSource, kCreateTarget, kRead, kWrite, kStopped };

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
// the most bytes moved between two calls of `on_chunk`.
[[nodiscard]] tl::expected<void, CopyFailure> copy_file_replacing(const std::string& source,
                                                                  const std::string& target,
                                                                  std::size_t chunk,
                                                                  const ChunkCopied& on_chunk);

// Recreates the symbolic link `source` (not followed) at `target` with the
// same content, replacing whatever file or link is there.
[[nodiscard]] OsResult<void> copy_link(const std::string& source, const std::string& target);

// True when both paths (links followed) name the same file: same device and
// inode. False when either cannot be read.
[[nodiscard]] bool is_same_file(const std::string& a, const std::string& b);

// rename(2): moves `from` to `to` within one file system, replacing a file at
// `to` (and an empty folder, for a folder). Fails with EXDEV across file
// systems; see is_cross_device.
[[nodiscard]] OsResult<void> rename_replacing(const std::string& from, const std::string& to);

[[nodiscard]] bool is_cross_device(std::error_code error);

// realpath(3): the absolute path with every link and "." or ".." resolved.
[[nodiscard]] OsResult<std::string> canonical_path(const std::string& posix_path);

// A new file written under a temporary name beside `target` and renamed over
// it by commit(); dropped without commit, the temporary file is removed.
class ReplacingFile {
 public:
  // Fails with the errno of creating the temporary file (ENOENT when the
  // folder is missing, EACCES, ...).
  [[nodiscard]] static OsResult<ReplacingFile> create(const std::string& target);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Writes all of `data`.
  [[nodiscard]] OsResult<void> write(std::span<const char> data);
  // Closes the file and renames it over the target.
  [[nodiscard]] OsResult<void> commit();

  [[nodiscard]] int descriptor() const { return fd_; }

 private:
  ReplacingFile(int fd, std::string temporary, std::string target);
  void discard();

  int fd_ = -1;
  std::string temporary_;
  std::string target_;
};

// A regular file opened for reading (links followed).
class SourceFile {
 public:
  [[nodiscard]] static OsResult<SourceFile> open(const std::string& posix_path);

  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&&) = delete;
  SourceFile(const SourceFile&) = delete;
  ~SourceFile();

  // Up to `out.size()` bytes; 0 at the end of the file.
  [[nodiscard]] OsResult<std::size_t> read(std::span<char> out);

  [[nodiscard]] int descriptor() const { return fd_; }

 private:
  explicit SourceFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace olvane::platform
