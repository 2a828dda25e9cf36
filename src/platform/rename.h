// Renaming an entry without ever replacing another one: the Linux stand-in for
// MoveFileEx within one folder.
//
// Linux names are case-sensitive, so "Informe.txt" and "informe.TXT" may be
// two different files; whether two paths name the same entry is decided by
// (device, inode), never by comparing names. Calls block on the file system;
// run them on the blocking pool or in a synchronous command. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace olvane::platform {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the entry itself (a link is not followed).
[[nodiscard]] OsResult<FileIdentity> identity_of(const std::string& posix_path);

// Renames `from` to `to`. When `to` exists it is replaced only if it is the
// same entry as `from` (a change of letter case on a case-insensitive file
// system, or a hard link of it); anything else at `to`, a dangling link
// included, fails with EEXIST and nothing changes. Uses
// renameat2(RENAME_NOREPLACE); on file systems without it, the target is
// checked first.
[[nodiscard]] OsResult<void> rename_no_replace(const std::string& from, const std::string& to);

}  // namespace olvane::platform
