// A file received into a folder before its name is chosen: the bytes go to
// an unnamed file of the folder (O_TMPFILE) or, where the file system has
// none, to a hidden ".olvane-*.part" file beside the target; `claim` then
// gives it a name without ever replacing anything there. What is never
// claimed disappears: the unnamed file with its descriptor, the hidden one is
// removed when the object is dropped. A hidden file is locked and marked as
// ours while it is written, and making one first clears away those that a
// crash or a kill left in the folder (see hidden_temporary.h), so none stays
// for long.
//
// Calls block on the file system: run them on the blocking pool, or where a
// short write is acceptable. One object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/unique_fd.h"

namespace olvane::platform {

enum class IncomingKind {
  // An unnamed file when the file system allows one, else a hidden one.
  kBest,
  // Always the hidden file (what file systems without O_TMPFILE get).
  kHidden,
};

class IncomingFile {
 public:
  // Starts a file in the folder `posix_folder`, which must exist.
  [[nodiscard]] static OsResult<IncomingFile> create(const std::string& posix_folder,
                                                     IncomingKind kind = IncomingKind::kBest);
  // The same in the folder already open as `folder_descriptor` (the object
  // keeps a duplicate of it).
  [[nodiscard]] static OsResult<IncomingFile> create_in(int folder_descriptor,
                                                        IncomingKind kind = IncomingKind::kBest);
  IncomingFile(IncomingFile&& other) noexcept;
  IncomingFile& operator=(IncomingFile&&) = delete;
  IncomingFile(const IncomingFile&) = delete;
  ~IncomingFile();

  // Writes all of `bytes` at the current position (partial writes and
  // interruptions retried).
  [[nodiscard]] OsResult<void> write(std::string_view bytes);
  // Moves the position of the next write to `offset` from the start.
  [[nodiscard]] OsResult<void> seek(std::uint64_t offset);
  // The file's descriptor, still owned by this object.
  [[nodiscard]] int descriptor() const { return file_.get(); }
  // Flushes the file's bytes to the disk (fsync).
  [[nodiscard]] OsResult<void> sync_file();
  // Names the file `name` inside the folder. EEXIST when anything is at that
  // name already (a file, a folder, a dangling link: nothing is followed or
  // replaced); the file then stays unclaimed and another name may be tried.
  [[nodiscard]] OsResult<void> claim(const std::string& name);
  // Flushes the folder itself, so that the claimed name survives a crash.
  [[nodiscard]] OsResult<void> sync_folder();

  [[nodiscard]] bool is_hidden() const { return !hidden_name_.empty(); }
  // The hidden file's name in the folder; empty for the unnamed file.
  [[nodiscard]] const std::string& hidden_name() const { return hidden_name_; }

 private:
  [[nodiscard]] static OsResult<IncomingFile> create_with(UniqueFd folder, IncomingKind kind);
  IncomingFile(UniqueFd folder, UniqueFd file, std::string hidden_name)
      : folder_(std::move(folder)), file_(std::move(file)), hidden_name_(std::move(hidden_name)) {}
  [[nodiscard]] OsResult<void> claim_unnamed(const std::string& name);
  [[nodiscard]] OsResult<void> claim_hidden(const std::string& name);

  UniqueFd folder_;
  UniqueFd file_;
  std::string hidden_name_;  // empty for the unnamed file
  bool claimed_ = false;
};

}  // namespace olvane::platform
