/*
 * Lists ZIP members by opening the path as a regular readable file and handing its descriptor to
 * libzip, then walking the central-directory indices up to the cap. Each member is opened and
 * closed at once to test that it is readable, then named and stat'ed; a member that fails any of
 * these is skipped. A failure before the walk gives an empty list.
 */
#include "preview/zip_listing.h"

#include <zip.h>

#include <algorithm>
#include <memory>

#include "platform/readable_file.h"

namespace olvane::preview {

std::vector<ArchiveEntry> list_zip_members(const std::string& posix_path) {
  auto file = platform::ReadableFile::open(posix_path);
  if (!file) return {};
  int error = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_fdopen(file->descriptor(), 0, &error),
                                                         zip_discard);
  if (!archive) return {};
  // libzip works on its own duplicate and has closed ours on success.
  (void)file->release();
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  // A negative count (a libzip error) becomes 0. The walk stops after 500 indices, even when
  // skipped members leave fewer entries.
  const auto last = static_cast<zip_uint64_t>(
      std::min<zip_int64_t>(std::max<zip_int64_t>(count, 0), kMaxArchiveIndices));
  std::vector<ArchiveEntry> entries;
  for (zip_uint64_t index = 0; index < last; ++index) {
    zip_file_t* member = zip_fopen_index(archive.get(), index, 0);
    if (member == nullptr) continue;
    zip_fclose(member);
    zip_stat_t info;
    zip_stat_init(&info);
    const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    if (name == nullptr || zip_stat_index(archive.get(), index, 0, &info) != 0) continue;
    ArchiveEntry entry;
    entry.name = name;
    // A size that libzip does not mark valid is reported as 0.
    entry.size = (info.valid & ZIP_STAT_SIZE) != 0 ? info.size : 0;
    entry.compressed_size = (info.valid & ZIP_STAT_COMP_SIZE) != 0 ? info.comp_size : 0;
    // A name ending in either slash counts as a folder; an empty name never does.
    entry.is_dir = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace olvane::preview
