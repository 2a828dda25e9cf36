// Where compress_zip writes its archive: a file of the target folder that has
// no name while it is written (or a hidden, locked one where the file system
// cannot make unnamed files; see platform::IncomingFile), so that a crash or a
// kill leaves nothing a user sees. libzip writes through a source over it, and
// the finished archive then takes the first free name of the rename rule.
//
// Blocking: runs on the operation's thread of the blocking pool.
#pragma once

#include <zip.h>

#include <memory>
#include <string>

#include "platform/file_stat.h"
#include "platform/incoming_file.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::operations {

class ZipOutput {
 public:
  // Starts the archive file in the folder of the Windows path `archive`.
  [[nodiscard]] static OsResult<ZipOutput> create(
      const platform::PathMap& drives, const std::string& archive,
      platform::IncomingKind kind = platform::IncomingKind::kBest);

  ZipOutput(ZipOutput&&) noexcept;
  ZipOutput& operator=(ZipOutput&&) = delete;
  ZipOutput(const ZipOutput&) = delete;
  ~ZipOutput();

  // A new archive on the file, for zip_close to write; null with the reason
  // in `error`. The archive borrows this object, which must outlive it.
  [[nodiscard]] zip_t* open_archive(zip_error_t& error);

  // Once zip_close wrote the archive: names it `archive`, or the first free
  // name "stem (n).ext" when anything holds that one; returns the Windows
  // path it took. The name is never held before the archive is complete.
  [[nodiscard]] OsResult<std::string> claim(const std::string& archive);

  // Which file the archive is written to (its device and inode), for the walk
  // to leave out.
  [[nodiscard]] platform::FileStat identity() const;

  // Whether libzip committed a complete archive to the file.
  [[nodiscard]] bool committed() const;

  struct Writing;

 private:
  explicit ZipOutput(std::unique_ptr<Writing> writing);

  std::unique_ptr<Writing> writing_;
};

}  // namespace olvane::operations
