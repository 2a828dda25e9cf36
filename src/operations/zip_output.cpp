/*
 * Gives libzip a new archive backed by an IncomingFile, through a function source. create makes
 * the file in the archive's parent folder. open_archive hands archive_file to libzip, which writes
 * through it and tracks position, end and commit in Writing. After zip_close, committed tells
 * whether libzip committed, and claim gives the file the first free name. Writing is held through
 * a unique_ptr, so the pointer that libzip keeps stays valid when a ZipOutput is moved.
 */
#include "operations/zip_output.h"

#include <algorithm>
#include <cerrno>

#include "operations/conflict_rule.h"
#include "platform/random.h"
#include "platform/windows_path.h"

namespace olvane::operations {

struct ZipOutput::Writing {
  platform::IncomingFile file;
  // Current write offset. `end` is the furthest byte written, used to resolve seeks from the end.
  std::uint64_t position = 0;
  std::uint64_t end = 0;
  bool committed = false;
  zip_error_t error{};
};

namespace {

zip_int64_t failed(ZipOutput::Writing& writing, int zip_code, std::error_code error) {
  zip_error_set(&writing.error, zip_code, error.value());
  return -1;
}

// libzip's view of the archive file. The archive is new, so there is nothing
// to read: the reading commands see an empty file.
zip_int64_t archive_file(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  // The Writing is owned by ZipOutput. ZIP_SOURCE_FREE therefore frees nothing here.
  auto& writing = *static_cast<ZipOutput::Writing*>(state);
  switch (command) {
    case ZIP_SOURCE_STAT:
      // No archive yet: libzip starts a new one.
      zip_error_set(&writing.error, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SEEK:
      // Seeks for reading are resolved against an empty file of length 0.
      return zip_source_seek_compute_offset(0, 0, data, length, &writing.error) < 0 ? -1 : 0;
    case ZIP_SOURCE_BEGIN_WRITE:
      // Each write pass starts again at offset 0 with nothing committed.
      writing.position = writing.end = 0;
      writing.committed = false;
      if (auto sought = writing.file.seek(0); !sought)
        return failed(writing, ZIP_ER_SEEK, sought.error());
      return 0;
    case ZIP_SOURCE_WRITE: {
      const std::string_view bytes(static_cast<const char*>(data), length);
      if (auto written = writing.file.write(bytes); !written)
        return failed(writing, ZIP_ER_WRITE, written.error());
      writing.position += length;
      writing.end = std::max(writing.end, writing.position);
      return static_cast<zip_int64_t>(length);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
      // Resolves the offset from the start, the current position or `end`. Out-of-range offsets
      // are left to libzip to reject.
      const zip_int64_t offset = zip_source_seek_compute_offset(writing.position, writing.end, data,
                                                                length, &writing.error);
      if (offset < 0) return -1;
      if (auto sought = writing.file.seek(static_cast<std::uint64_t>(offset)); !sought)
        return failed(writing, ZIP_ER_SEEK, sought.error());
      writing.position = static_cast<std::uint64_t>(offset);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(writing.position);
    case ZIP_SOURCE_COMMIT_WRITE:
      writing.committed = true;
      return 0;
    case ZIP_SOURCE_ROLLBACK_WRITE:
      writing.committed = false;
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&writing.error, data, length);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE,
          ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE,
          ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
      zip_error_set(&writing.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The name "stem (n)ext" of the rename rule, n from 1; past 9999 one with a
// random part.
std::string numbered_name(const std::string& name, unsigned n) {
  const NameParts parts = split_name(name);
  // Past 9999 a random part replaces the number, so the search in claim stops within 10001 tries.
  if (n > 9999) return parts.stem + "_" + platform::random_token().substr(0, 32) + parts.extension;
  return parts.stem + " (" + std::to_string(n) + ")" + parts.extension;
}

}  // namespace

OsResult<ZipOutput> ZipOutput::create(const platform::PathMap& drives, const std::string& archive,
                                      platform::IncomingKind kind) {
  const auto parent = winpath::parent(archive);
  const auto folder = parent ? drives.to_posix(*parent) : std::nullopt;
  if (!folder) return os_error(ENOENT);
  auto file = platform::IncomingFile::create(*folder, kind);
  if (!file) return tl::unexpected(file.error());
  auto writing = std::make_unique<Writing>(Writing{std::move(*file), 0, 0, false, {}});
  zip_error_init(&writing->error);
  return ZipOutput(std::move(writing));
}

ZipOutput::ZipOutput(std::unique_ptr<Writing> writing) : writing_(std::move(writing)) {}

ZipOutput::ZipOutput(ZipOutput&&) noexcept = default;

ZipOutput::~ZipOutput() {
  // A moved-from ZipOutput holds no Writing, so this check is needed.
  if (writing_) zip_error_fini(&writing_->error);
}

zip_t* ZipOutput::open_archive(zip_error_t& error) {
  zip_source_t* source = zip_source_function_create(archive_file, writing_.get(), &error);
  if (source == nullptr) return nullptr;
  zip_t* archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) zip_source_free(source);
  return archive;
}

OsResult<std::string> ZipOutput::claim(const std::string& archive) {
  const auto parent = winpath::parent(archive);
  const std::string name(winpath::file_name(archive).value_or("archivo"));
  // Tries the plain name first, then "stem (1)ext" onward. Only a name that already exists moves
  // on to the next one.
  for (unsigned n = 0;; ++n) {
    const std::string candidate = n == 0 ? name : numbered_name(name, n);
    auto claimed = writing_->file.claim(platform::posix_name(candidate));
    // Returns the Windows path of the name actually taken.
    if (claimed) return winpath::join(parent.value_or(""), candidate);
    if (claimed.error() != std::errc::file_exists || n > 9999)
      return tl::unexpected(claimed.error());
  }
}

platform::FileStat ZipOutput::identity() const {
  // Stats the open descriptor, so the identity is that of the unnamed file. A default FileStat is
  // returned when the stat fails.
  return platform::stat_at(writing_->file.descriptor(), "", platform::FollowLinks::kNo)
      .value_or(platform::FileStat{});
}

bool ZipOutput::committed() const { return writing_->committed; }

}  // namespace olvane::operations
