/*
 * Gives a received file its bytes before it has a name. create_with tries an O_TMPFILE file in the
 * folder and otherwise makes a hidden temporary, after clearing stale ones. write, seek and
 * sync_file act on that descriptor, and claim links or renames the file to a name without
 * replacing anything. The object keeps its own folder descriptor for claim, sync_folder and the
 * destructor, and claimed_ decides whether the destructor removes a hidden file.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"
#include "platform/entry_at.h"
#include "platform/hidden_temporary.h"
#include "platform/incoming_file.h"

namespace olvane::platform {
namespace {

OsResult<UniqueFd> open_unnamed(int folder) {
  // With "." and O_TMPFILE, the kernel makes a file with no name inside `folder`. O_TMPFILE needs
  // write access, hence O_RDWR, and the umask still narrows 0666.
  const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return last_os_error();
  return UniqueFd(fd);
}

// Whether O_TMPFILE failed because this kernel or file system lacks it.
bool lacks_unnamed_files(int error) {
  // A kernel without O_TMPFILE reads its bits as O_DIRECTORY and answers EISDIR. Only these three
  // errors lead to the hidden file; any other error fails the create.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

OsResult<HiddenTemporary> open_hidden(int folder) {
  // Clearing first keeps leftovers of crashed runs from piling up. If the mode change below fails,
  // the file just made is removed, so a failed create leaves no hidden file.
  remove_stale_temporaries_in(folder);
  auto hidden = create_hidden_temporary(folder, {}, O_WRONLY, 0600);
  if (!hidden) return tl::unexpected(hidden.error());
  if (auto mode = give_default_file_mode(hidden->file.get()); !mode) {
    remove_file_at(folder, hidden->name);
    return tl::unexpected(mode.error());
  }
  return hidden;
}

}  // namespace

OsResult<IncomingFile> IncomingFile::create(const std::string& posix_folder, IncomingKind kind) {
  const int folder = ::open(posix_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return last_os_error();
  return create_with(UniqueFd(folder), kind);
}

OsResult<IncomingFile> IncomingFile::create_in(int folder_descriptor, IncomingKind kind) {
  // A duplicate, so the caller keeps and closes its own descriptor independently of this object.
  const int folder = ::fcntl(folder_descriptor, F_DUPFD_CLOEXEC, 0);
  if (folder < 0) return last_os_error();
  return create_with(UniqueFd(folder), kind);
}

OsResult<IncomingFile> IncomingFile::create_with(UniqueFd folder_fd, IncomingKind kind) {
  const int folder = folder_fd.get();
  if (kind == IncomingKind::kBest) {
    auto unnamed = open_unnamed(folder);
    if (unnamed) return IncomingFile(std::move(folder_fd), std::move(*unnamed), {});
    // An error such as EACCES fails the create instead of falling back to the hidden file.
    if (!lacks_unnamed_files(unnamed.error().value())) return tl::unexpected(unnamed.error());
  }
  auto hidden = open_hidden(folder);
  if (!hidden) return tl::unexpected(hidden.error());
  return IncomingFile(std::move(folder_fd), std::move(hidden->file), std::move(hidden->name));
}

// The moved-from object is marked claimed, so its destructor never removes the hidden file that
// this one now owns.
IncomingFile::IncomingFile(IncomingFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      hidden_name_(std::move(other.hidden_name_)),
      claimed_(std::exchange(other.claimed_, true)) {}

// The unnamed file needs nothing here: it has no name, and it disappears when its descriptor
// closes.
IncomingFile::~IncomingFile() {
  if (!claimed_ && !hidden_name_.empty() && folder_.valid())
    remove_file_at(folder_.get(), hidden_name_);
}

OsResult<void> IncomingFile::write(std::string_view bytes) { return write_all(file_.get(), bytes); }

OsResult<void> IncomingFile::seek(std::uint64_t offset) {
  if (::lseek(file_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) return last_os_error();
  return {};
}

OsResult<void> IncomingFile::sync_file() {
  if (::fsync(file_.get()) != 0) return last_os_error();
  return {};
}

OsResult<void> IncomingFile::sync_folder() {
  if (::fsync(folder_.get()) != 0) return last_os_error();
  return {};
}

OsResult<void> IncomingFile::claim(const std::string& name) {
  // After a successful claim, another one fails with EALREADY. A failed claim leaves claimed_
  // false, so another name can be tried.
  if (claimed_) return os_error(EALREADY);
  auto claimed = hidden_name_.empty() ? claim_unnamed(name) : claim_hidden(name);
  if (claimed) claimed_ = true;
  return claimed;
}

OsResult<void> IncomingFile::claim_unnamed(const std::string& name) {
  // linkat of an O_TMPFILE descriptor through /proc needs no privilege;
  // AT_EMPTY_PATH is the way when /proc is not mounted.
  const std::string self = "/proc/self/fd/" + std::to_string(file_.get());
  if (::linkat(AT_FDCWD, self.c_str(), folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return {};
  // ENOENT means /proc is not there. EEXIST and every other error are returned as they are.
  if (errno != ENOENT) return last_os_error();
  if (::linkat(file_.get(), "", folder_.get(), name.c_str(), AT_EMPTY_PATH) != 0)
    return last_os_error();
  return {};
}

OsResult<void> IncomingFile::claim_hidden(const std::string& name) {
  // Still locked while unmarked: no clean-up touches it either way.
  unmark_hidden_temporary(file_.get());
  auto renamed = rename_no_replace_at(folder_.get(), hidden_name_, name);
  if (!renamed) mark_hidden_temporary(file_.get());
  return renamed;
}

}  // namespace olvane::platform
