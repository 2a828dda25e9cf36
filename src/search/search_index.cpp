/*
 * Builds and reads the packed name index. IndexBuilder appends each entry's name to one blob and
 * its fold to a second blob at the same offset, and gives each distinct folder one number. The
 * accessor functions turn an entry's offset, length and folder number back into views and paths,
 * and give empty text for out-of-range values. fill_folded_names recomputes the fold blob for an
 * index filled by other means, and trim_tables_beside shrinks the tables once building is done.
 */
#include "search/search_index.h"

#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <limits>

#include "platform/directory_reader.h"
#include "platform/path_map.h"
#include "platform/utf8.h"
#include "search_records/match_fold.h"

namespace olvane::search {
namespace {

// The ranges of IndexEntry's 32-bit name_offset and 16-bit name_len.
constexpr std::uint64_t kMaxNamesBytes = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxNameBytes = std::numeric_limits<std::uint16_t>::max();

}  // namespace

// Swapping with empty temporaries frees the capacity, which clear() on each table would keep.
void SearchIndex::clear() {
  std::vector<std::string>().swap(dirs);
  std::vector<std::string>().swap(dirs_lower);
  std::string().swap(names);
  std::vector<IndexEntry>().swap(entries);
  std::string().swap(names_folded);
}

void fill_folded_names(SearchIndex& index) {
  // Zero-filled at the names' length, so each fold can be written at its own name's offset.
  index.names_folded.assign(index.names.size(), '\0');
  // Each fold goes to its own name's bytes; names that share bytes (only a
  // damaged cache has them) keep no stored fold.
  bool apart = true;
  std::uint64_t end = 0;
  for (const IndexEntry& entry : index.entries) {
    // Entries are checked in order, so names must lie at rising, non-overlapping offsets. For
    // example, a name at 0 of length 5 followed by one at offset 3 clears apart.
    if (entry.name_offset < end) apart = false;
    end = std::uint64_t{entry.name_offset} + entry.name_len;
  }
  const auto fill = [&index, apart](std::size_t begin, std::size_t stop) {
    std::string folded;
    for (std::size_t i = begin; i != stop; ++i) {
      IndexEntry& entry = index.entries[i];
      entry.folded_len = 0;
      // When names overlap, every folded_len stays 0, so stored_folded_name gives none for every
      // entry.
      if (!apart) continue;
      const std::string_view name = index_entry_name(index, entry);
      fold_for_match_into(name, folded);
      // A fold longer than its name cannot fit in the name's bytes, so that entry keeps folded_len
      // 0.
      if (name.empty() || folded.size() > name.size()) continue;
      std::copy(folded.begin(), folded.end(), index.names_folded.begin() + entry.name_offset);
      entry.folded_len = static_cast<std::uint16_t>(folded.size());
    }
  };
  // Chunks of 16,384 entries run in parallel. Their writes never overlap, because each entry
  // writes only its own record and, when apart, its own name's bytes.
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, index.entries.size(), 16'384),
      [&fill](const tbb::blocked_range<std::size_t>& range) { fill(range.begin(), range.end()); });
}

std::optional<std::string_view> stored_folded_name(const SearchIndex& index,
                                                   const IndexEntry& entry) {
  // A fold blob whose length differs from the names blob, for example one never filled, yields no
  // stored fold for any entry.
  if (entry.folded_len == 0 || index.names_folded.size() != index.names.size()) return std::nullopt;
  if (std::uint64_t{entry.name_offset} + entry.folded_len > index.names_folded.size())
    return std::nullopt;
  return std::string_view(index.names_folded).substr(entry.name_offset, entry.folded_len);
}

std::string_view index_entry_name(const SearchIndex& index, const IndexEntry& entry) {
  // The sum is done in 64 bits, so an offset near the uint32 limit plus a length cannot wrap.
  const std::uint64_t end = std::uint64_t{entry.name_offset} + entry.name_len;
  if (end > index.names.size()) return {};
  // A start or end byte that is a UTF-8 continuation would split a character, so such a range
  // gives an empty name.
  if (entry.name_offset < index.names.size() &&
      platform::is_utf8_continuation(index.names[entry.name_offset]))
    return {};
  if (end < index.names.size() && platform::is_utf8_continuation(index.names[end])) return {};
  return std::string_view(index.names).substr(entry.name_offset, entry.name_len);
}

std::string_view index_entry_folder(const SearchIndex& index, const IndexEntry& entry) {
  if (entry.dir_index >= index.dirs.size()) return {};
  return index.dirs[entry.dir_index];
}

void join_folder_name_into(std::string_view folder, std::string_view name, std::string& out) {
  out.clear();
  out.reserve(folder.size() + 1 + name.size());
  out.append(folder);
  if (!folder.empty() && folder.back() != '\\') out.push_back('\\');
  out.append(name);
}

std::string join_folder_name(std::string_view folder, std::string_view name) {
  std::string path;
  join_folder_name_into(folder, name, path);
  return path;
}

// Each '/'-separated component of `relative` goes through platform::windows_name and is joined
// with a backslash. An empty `relative` returns `start` unchanged.
std::string walked_folder_text(const std::string& start, const std::string& relative) {
  std::string folder = start;
  std::size_t begin = 0;
  while (begin < relative.size()) {
    std::size_t end = relative.find('/', begin);
    if (end == std::string::npos) end = relative.size();
    folder = join_folder_name(folder, platform::windows_name(relative.substr(begin, end - begin)));
    begin = end + 1;
  }
  return folder;
}

std::string index_entry_path(const SearchIndex& index, const IndexEntry& entry) {
  return join_folder_name(index_entry_folder(index, entry), index_entry_name(index, entry));
}

void trim_tables_beside(SearchIndex& index, const std::function<void()>& reader) {
  // The copies are made on this thread, so that they come from the heap the
  // tables were built in; the reader runs on the pool.
  tbb::task_group group;
  // The reader may run at once, since the copies and trims below only read the tables it reads, or
  // touch tables it does not read.
  if (reader) group.run(reader);
  std::string names(index.names);
  std::vector<IndexEntry> entries(index.entries);
  index.names_folded.shrink_to_fit();
  index.dirs_lower.shrink_to_fit();
  // `dirs` is shrunk only after the reader has returned, because it may still be reading it.
  group.wait();
  index.dirs.shrink_to_fit();
  // The copies replace `names` and `entries`, so their old oversized buffers are freed.
  index.names = std::move(names);
  index.entries = std::move(entries);
}

IndexBuilder::IndexBuilder(std::size_t reserved_folders) {
  // Reserving up front spares the map from rehashing while a large walk adds folders.
  folder_numbers_.reserve(reserved_folders);
}

void IndexBuilder::push_entry(std::string_view name, std::string_view folder, bool is_dir,
                              std::uint64_t size, std::int64_t modified_ms) {
  if (name.empty() || name.size() > kMaxNameBytes) return;
  if (index_.names.size() > kMaxNamesBytes) return;
  std::uint32_t folder_number;
  // A walk pushes a folder's entries in a row, so comparing with the last folder skips the hash
  // lookup. The emptiness check matters because last_folder_ starts at 0 before any folder exists.
  if (!index_.dirs.empty() && index_.dirs[last_folder_] == folder) {
    folder_number = last_folder_;
  } else if (const auto found = folder_numbers_.find(std::string(folder));
             found != folder_numbers_.end()) {
    folder_number = found->second;
  } else {
    if (index_.dirs.size() > std::numeric_limits<std::uint32_t>::max()) return;
    folder_number = static_cast<std::uint32_t>(index_.dirs.size());
    index_.dirs.emplace_back(folder);
    index_.dirs_lower.push_back(fold_for_match(folder));
    folder_numbers_.emplace(std::string(folder), folder_number);
  }
  last_folder_ = folder_number;
  IndexEntry entry;
  // The offset is the blob length before appending, and names and names_folded grow by the same
  // amount each time, so both blobs share the offset.
  entry.name_offset = static_cast<std::uint32_t>(index_.names.size());
  entry.name_len = static_cast<std::uint16_t>(name.size());
  fold_for_match_into(name, folded_);
  // The fold is padded with zero bytes to the name's length: a 6-byte name with a 5-byte fold gets
  // one zero byte. A longer fold is not stored, and the name's span is all zero bytes.
  if (folded_.size() <= name.size()) {
    entry.folded_len = static_cast<std::uint16_t>(folded_.size());
    index_.names_folded.append(folded_);
    index_.names_folded.append(name.size() - folded_.size(), '\0');
  } else {
    index_.names_folded.append(name.size(), '\0');
  }
  entry.dir_index = folder_number;
  entry.is_dir = is_dir;
  entry.size = size;
  entry.modified_ms = modified_ms;
  index_.names.append(name);
  index_.entries.push_back(entry);
}

void IndexBuilder::clear() {
  index_.clear();
  // last_folder_ is reset along with the emptied tables; the emptiness check in push_entry covers
  // it until a folder is added again.
  last_folder_ = 0;
  std::unordered_map<std::string, std::uint32_t>().swap(folder_numbers_);
}

}  // namespace olvane::search
