// Files the application keeps for itself in its data folder (the Linux
// stand-in for %LOCALAPPDATA%\Olvane): the folder is created 0700, files are
// written 0600 through a buffer to a temporary sibling and renamed over the
// old file in one step, so a reader sees the old file or the new one, never a
// gap or half a file.
//
// Calls block on the file system (blocking pool). A reader or writer is used
// by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace olvane::platform {

// "$XDG_DATA_HOME/Olvane", else "~/.local/share/Olvane"; none without a home.
// Creates nothing.
[[nodiscard]] std::optional<std::string> app_data_folder();

// Creates `posix_dir` and its missing parents; the folder itself gets 0700.
// An existing folder is fine and keeps its mode.
[[nodiscard]] OsResult<void> create_private_folder(const std::string& posix_dir);

// Writes a new file, created (or truncated) with mode 0600.
class FileWriter {
 public:
  [[nodiscard]] static OsResult<FileWriter> create(const std::string& posix_path,
                                                   std::size_t buffer_bytes);
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&&) = delete;
  FileWriter(const FileWriter&) = delete;
  ~FileWriter();

  [[nodiscard]] OsResult<void> write(const void* data, std::size_t size);
  // Flushes the buffer, syncs the file to disk and closes it.
  [[nodiscard]] OsResult<void> finish();

 private:
  FileWriter(int fd, std::size_t buffer_bytes);
  [[nodiscard]] OsResult<void> flush();

  int fd_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// Reads a file sequentially through a buffer.
class FileReader {
 public:
  [[nodiscard]] static OsResult<FileReader> open(const std::string& posix_path,
                                                 std::size_t buffer_bytes);
  FileReader(FileReader&& other) noexcept;
  FileReader& operator=(FileReader&&) = delete;
  FileReader(const FileReader&) = delete;
  ~FileReader();

  // Exactly `size` bytes, or a failure (ENODATA at the end of the file).
  [[nodiscard]] OsResult<void> read_exact(void* data, std::size_t size);
  // Bytes from the current position to the end of the file as it was opened.
  [[nodiscard]] std::uint64_t remaining() const {
    return file_size_ > position_ ? file_size_ - position_ : 0;
  }

 private:
  FileReader(int fd, std::size_t buffer_bytes, std::uint64_t file_size);

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t file_size_;
  std::uint64_t position_ = 0;
};

// Writes `bytes` to a new file at `posix_path` with exactly `mode`: whatever
// is left at the name (a stale temporary file, a link) is removed first, then
// the file is created exclusively and never through a link, written, synced
// and closed. A file that could not be written in full is removed again.
[[nodiscard]] OsResult<void> write_new_file(const std::string& posix_path, std::string_view bytes,
                                            unsigned mode);

// The same, but fails with EEXIST when anything is at the name already.
[[nodiscard]] OsResult<void> write_new_file_exclusive(const std::string& posix_path,
                                                      std::string_view bytes, unsigned mode);

// The permission bits of the file at `posix_path` (links followed); none when
// there is no such file.
[[nodiscard]] std::optional<unsigned> file_permissions(const std::string& posix_path);

// rename(2): `to` is replaced in one step.
[[nodiscard]] OsResult<void> replace_file(const std::string& from, const std::string& to);

}  // namespace olvane::platform
