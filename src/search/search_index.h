// The in-memory file-name index: one folder table, one blob of names and one
// fixed-size record per entry, plus the builder both build paths fill. Pure
// data; the caller holds the index lock where the index is shared.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace olvane::search {

struct IndexEntry {
  std::uint64_t size = 0;         // 0 for folders
  std::int64_t modified_ms = 0;   // 0 when unknown or before 1970
  std::uint32_t name_offset = 0;  // into SearchIndex::names
  std::uint32_t dir_index = 0;    // into SearchIndex::dirs
  std::uint16_t name_len = 0;
  // Length of the name's fold stored in SearchIndex::names_folded at
  // name_offset; 0 when it is not stored there (a fold longer than the name).
  std::uint16_t folded_len = 0;
  bool is_dir = false;
};

struct SearchIndex {
  std::vector<std::string> dirs;        // folder paths; the position is the folder number
  std::vector<std::string> dirs_lower;  // fold_for_match of each folder path
  std::string names;                    // every name, one after the other
  std::vector<IndexEntry> entries;
  // fold_for_match of every name at the name's own offset, so that queries
  // compare without folding; same length as `names`, zero bytes where a fold
  // is shorter than its name or not stored.
  std::string names_folded;

  [[nodiscard]] bool empty() const { return entries.empty(); }
  // Empties every table and releases its storage.
  void clear();
};

// Stores the fold of every entry's name in `names_folded` and sets the
// entries' folded_len. Runs on the data-parallel pool for a large index.
void fill_folded_names(SearchIndex& index);

// The entry's folded name from `names_folded`; none when it is not stored.
[[nodiscard]] std::optional<std::string_view> stored_folded_name(const SearchIndex& index,
                                                                 const IndexEntry& entry);

// The entry's name; empty when its range lies outside `names` or does not
// start and end on UTF-8 character boundaries.
[[nodiscard]] std::string_view index_entry_name(const SearchIndex& index, const IndexEntry& entry);

// The entry's folder text; empty when the folder number is out of range.
[[nodiscard]] std::string_view index_entry_folder(const SearchIndex& index,
                                                  const IndexEntry& entry);

// `folder`, a "\" unless it is empty or ends with one, then `name`.
[[nodiscard]] std::string join_folder_name(std::string_view folder, std::string_view name);
// The same into `out` (cleared first), reusing its storage.
void join_folder_name_into(std::string_view folder, std::string_view name, std::string& out);

// The Windows form of a walked folder: `start` joined with each component of
// `relative` ("a/b", as the walker gives it), each name in its Windows form.
[[nodiscard]] std::string walked_folder_text(const std::string& start, const std::string& relative);

// Folder, "\" unless the folder ends with one, name: "C:\Docs" + "a.txt" ->
// "C:\Docs\a.txt", "C:\" + "a.txt" -> "C:\a.txt"; the name alone when the
// folder is missing or empty.
[[nodiscard]] std::string index_entry_path(const SearchIndex& index, const IndexEntry& entry);

// Trims every table of `index` to its length on the calling thread while
// `reader` runs beside it on the data-parallel pool. `reader` may read `dirs`,
// `names` and `entries`: `names` and `entries` are copied at their lengths and
// replace the old ones, and `dirs` is trimmed, only once it has returned.
void trim_tables_beside(SearchIndex& index, const std::function<void()>& reader);

// Fills a fresh index, one entry at a time, on one thread.
class IndexBuilder {
 public:
  explicit IndexBuilder(std::size_t reserved_folders);

  // Appends one entry, or refuses it without trace: an empty name, a name over
  // 65,535 bytes, or a full names blob or folder table.
  void push_entry(std::string_view name, std::string_view folder, bool is_dir, std::uint64_t size,
                  std::int64_t modified_ms);

  [[nodiscard]] std::size_t entry_count() const { return index_.entries.size(); }
  // Drops everything built so far.
  void clear();
  [[nodiscard]] SearchIndex take() { return std::move(index_); }

 private:
  SearchIndex index_;
  std::unordered_map<std::string, std::uint32_t> folder_numbers_;
  std::uint32_t last_folder_ = 0;  // walks push a folder's entries one after another
  std::string folded_;             // reused for each name's fold
};

}  // namespace olvane::search
