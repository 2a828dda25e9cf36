/*
 * Lists one folder and puts it in display order. `read_named` turns the platform reader's items
 * into FileEntry values named under the folder, optionally diverting withheld ones to a side
 * vector. `finish_listing` then sorts the kept entries, totals them together with the diverted
 * ones, finds the parent and records the elapsed time. `list_directory` reads a folder found
 * through the drive map by its path, while `list_open_directory` reads an already open descriptor.
 * Sorting folds each name once, sorts an index permutation with a comparator (folders first, then
 * key, then folded name), and moves the entries once into that order.
 */
#include "fs/dir_listing.h"

#include <tbb/parallel_sort.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <numeric>

#include "platform/directory_reader.h"
#include "platform/error_text.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::fs {
namespace {

// Below this many entries the serial std::sort is used; from 512 on, tbb::parallel_sort.
constexpr std::size_t kParallelSortFrom = 512;

// Tests bytes, so any UTF-8 multi-byte sequence (bytes 0x80 and up) makes the name non-ASCII; an
// empty name counts as ASCII.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The text names are compared by: ASCII-lowered when the name is ASCII, else
// fully lower-cased (both agree on ASCII letters, so keys of the two kinds
// compare as the pairwise rule does).
std::string name_fold(std::string_view name) {
  return is_ascii(name) ? platform::ascii_lower(name) : platform::to_lower_full(name);
}

// Clamps string_view::compare, whose sign is all it promises, to exactly -1, 0 or 1, so negating
// it for descending order gives a plain reversed value.
int three_way(std::string_view a, std::string_view b) {
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

template <class T>
int three_way_number(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// kName yields 0 so the folded-name tiebreak in compare_folded decides alone. Size and modified
// compare as numbers; type compares extensions bytewise, in their stored case.
int compare_by_key(SortKey key, const FileEntry& a, const FileEntry& b) {
  switch (key) {
    case SortKey::kSize:
      return three_way_number(a.size, b.size);
    case SortKey::kType:
      return three_way(a.extension, b.extension);
    case SortKey::kModified:
      return three_way_number(a.modified_ms, b.modified_ms);
    case SortKey::kName:
      break;
  }
  return 0;
}

// The order with the names already folded.
int compare_folded(SortKey key, bool descending, const FileEntry& a, std::string_view a_fold,
                   const FileEntry& b, std::string_view b_fold) {
  // Folders-first is settled before the direction is applied, so descending never moves files
  // above folders.
  if (a.is_dir != b.is_dir) return a.is_dir ? -1 : 1;
  int order = compare_by_key(key, a, b);
  if (order == 0) order = three_way(a_fold, b_fold);
  // Negating here reverses both the key and the name tiebreak at once.
  return descending ? -order : order;
}

// A parent of the bare drive form "C:" gets its backslash, giving "C:\" as normalize_path does; no
// parent passes through as nullopt.
std::optional<std::string> parent_of(std::string_view normalized) {
  const auto parent = winpath::parent(normalized);
  if (!parent) return std::nullopt;
  std::string out(*parent);
  if (out.size() == 2 && out[1] == ':') out += '\\';
  return out;
}

}  // namespace

SortKey sort_key_from(std::string_view sort_by) {
  if (sort_by == "size") return SortKey::kSize;
  if (sort_by == "type") return SortKey::kType;
  if (sort_by == "modified") return SortKey::kModified;
  return SortKey::kName;
}

bool is_descending(std::string_view sort_dir) {
  // The length test lets only four-character texts reach the lowering: "DESC" and "Desc" match,
  // "descending" does not.
  return sort_dir.size() == 4 && platform::ascii_lower(sort_dir) == "desc";
}

std::string normalize_path(std::string_view text) {
  // Example: " C:/Users/ana/ " trims to "C:/Users/ana/", slashes become backslashes, and the
  // trailing backslash is then dropped below, giving "C:\Users\ana".
  std::string out(platform::trim_unicode_whitespace(text));
  std::replace(out.begin(), out.end(), '/', '\\');
  if (out.size() == 2 && out[1] == ':') return out + '\\';
  // Only texts longer than three characters lose trailing backslashes, so "C:\" stays. "C:\\" has
  // its last non-backslash ':' at index 1 and shrinks to "C:"; a text made only of backslashes
  // becomes empty.
  if (out.size() > 3 && out.back() == '\\') {
    const std::size_t last = out.find_last_not_of('\\');
    out.resize(last == std::string::npos ? 0 : last + 1);
  }
  return out;
}

int compare_names_ci(std::string_view a, std::string_view b) {
  return three_way(name_fold(a), name_fold(b));
}

int compare_dir_entries(SortKey key, bool descending, const FileEntry& a, const FileEntry& b) {
  return compare_folded(key, descending, a, name_fold(a.name), b, name_fold(b.name));
}

void sort_dir_entries(std::vector<FileEntry>& entries, SortKey key, bool descending) {
  // Folding once per entry keeps the comparator from lower-casing names on every one of the sort's
  // comparisons.
  std::vector<std::string> folds;
  folds.reserve(entries.size());
  for (const FileEntry& entry : entries) folds.push_back(name_fold(entry.name));
  // The index permutation is what gets sorted; neither std::sort nor parallel_sort is stable, so
  // entries tying on folder-ness, key and folded name may come out in any order.
  std::vector<std::uint32_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0u);
  const auto less = [&](std::uint32_t a, std::uint32_t b) {
    return compare_folded(key, descending, entries[a], folds[a], entries[b], folds[b]) < 0;
  };
  if (entries.size() >= kParallelSortFrom) {
    tbb::parallel_sort(order.begin(), order.end(), less);
  } else {
    std::sort(order.begin(), order.end(), less);
  }
  std::vector<FileEntry> sorted;
  sorted.reserve(entries.size());
  // Each index occurs exactly once, so each entry is moved from exactly once before the old vector
  // is replaced.
  for (const std::uint32_t index : order) sorted.push_back(std::move(entries[index]));
  entries = std::move(sorted);
}

namespace {

// The entries read by `read` (the platform reader with its options), named
// under `folder`; the entries `withheld` picks go to `left_out` instead.
template <class Read>
Result<std::vector<FileEntry>> read_named(std::string_view folder, bool show_hidden,
                                          const Read& read, const WithheldEntry& withheld = {},
                                          std::vector<FileEntry>* left_out = nullptr) {
  // The directory text always ends in a backslash before it reaches `read` and entry_from_listing:
  // "C:\Users" becomes "C:\Users\", "C:\" is left as is.
  std::string directory(folder);
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  platform::ReadOptions options;
  options.include_hidden = show_hidden;
  auto items = read(directory, options);
  if (!items)
    return fail("No se pudo leer '" + std::string(folder) +
                "': " + platform::io_error_text(items.error()));
  std::vector<FileEntry> entries;
  // At least 256 slots are reserved even for small folders.
  entries.reserve(std::max<std::size_t>(items->size(), 256));
  for (const platform::DirEntry& item : *items) {
    FileEntry entry = entry_from_listing(directory, item);
    // Entries are withheld only when both a left_out vector and a non-empty predicate are given;
    // otherwise every entry is kept.
    if (left_out != nullptr && withheld && withheld(entry, item))
      left_out->push_back(std::move(entry));
    else
      entries.push_back(std::move(entry));
  }
  return entries;
}

// Folders are only counted; each non-folder adds its size, held at 2^64-1 instead of wrapping:
// with a total of kMax-10 and a size of 20, the test sees 20 > 10 and stores kMax.
void add_to_totals(DirListing& listing, const std::vector<FileEntry>& entries) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  for (const FileEntry& entry : entries) {
    if (entry.is_dir) {
      ++listing.total_dirs;
      continue;
    }
    ++listing.total_files;
    listing.total_size =
        entry.size > kMax - listing.total_size ? kMax : listing.total_size + entry.size;
  }
}

// Sorts and totals what `read` gave for the normalised `path`; the entries
// left out count in the totals too.
Result<DirListing> finish_listing(std::string path, Result<std::vector<FileEntry>> entries,
                                  std::string_view sort_by, std::string_view sort_dir,
                                  std::chrono::steady_clock::time_point start,
                                  const std::vector<FileEntry>& left_out = {}) {
  // A read failure keeps its message unchanged and no listing is built.
  if (!entries) return tl::unexpected(entries.error());
  DirListing listing;
  listing.path = std::move(path);
  listing.entries = std::move(*entries);
  sort_dir_entries(listing.entries, sort_key_from(sort_by), is_descending(sort_dir));
  add_to_totals(listing, listing.entries);
  // Withheld entries count in the totals but never appear in `entries`.
  add_to_totals(listing, left_out);
  listing.parent = parent_of(listing.path);
  // The start time is taken by the caller before normalising, so this covers the whole call,
  // reading and sorting included.
  listing.elapsed_us =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
  return listing;
}

}  // namespace

Result<std::vector<FileEntry>> read_dir_fast(const platform::PathMap& drives,
                                             std::string_view folder, bool show_hidden) {
  return read_named(
      folder, show_hidden,
      [&](const std::string& directory,
          const platform::ReadOptions& options) -> OsResult<std::vector<platform::DirEntry>> {
        // An unmapped folder gives ENOENT, which read_named turns into its "No se pudo leer"
        // message.
        const auto posix = drives.to_posix(directory);
        if (!posix)
          return tl::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
        return platform::read_directory(*posix, options);
      });
}

Result<DirListing> list_directory(const platform::PathMap& drives, std::string_view path,
                                  bool show_hidden, std::string_view sort_by,
                                  std::string_view sort_dir) {
  const auto start = std::chrono::steady_clock::now();
  std::string normalized = normalize_path(path);
  auto entries = read_dir_fast(drives, normalized, show_hidden);
  return finish_listing(std::move(normalized), std::move(entries), sort_by, sort_dir, start);
}

Result<DirListing> list_open_directory(int folder_fd, std::string_view path, bool show_hidden,
                                       std::string_view sort_by, std::string_view sort_dir,
                                       const WithheldEntry& withheld) {
  const auto start = std::chrono::steady_clock::now();
  std::string normalized = normalize_path(path);
  std::vector<FileEntry> left_out;
  auto entries = read_named(
      normalized, show_hidden,
      [folder_fd](const std::string&, const platform::ReadOptions& options) {
        // The folder is read as "." relative to the descriptor; the directory text is ignored here
        // and only names the entries and the listing.
        return platform::read_directory_at(folder_fd, ".", options);
      },
      withheld, &left_out);
  return finish_listing(std::move(normalized), std::move(entries), sort_by, sort_dir, start,
                        left_out);
}

bool folder_has_at_least(const platform::PathMap& drives, std::string_view path,
                         std::size_t count) {
  // Both an unmapped path and an unreadable folder give false.
  const auto posix = drives.to_posix(normalize_path(path));
  return posix && platform::has_at_least_entries(*posix, count);
}

// Keys go out in a fixed order: path, parent (through optional_string), entries, the three totals,
// then elapsed_us.
void write_dir_listing(json::Writer& writer, const DirListing& listing) {
  writer.begin_object().key("path").string(listing.path);
  writer.key("parent").optional_string(listing.parent);
  writer.key("entries");
  write_file_entries(writer, listing.entries);
  writer.key("total_dirs").u64(listing.total_dirs);
  writer.key("total_files").u64(listing.total_files);
  writer.key("total_size").u64(listing.total_size);
  writer.key("elapsed_us").u64(listing.elapsed_us);
  writer.end_object();
}

void write_remote_listing(json::Writer& writer, const RemoteListing& listing) {
  writer.begin_object().key("listing");
  write_dir_listing(writer, listing.listing);
  writer.key("breadcrumbs").begin_array();
  // Breadcrumbs are written in vector order, each as a label and path object.
  for (const Breadcrumb& crumb : listing.breadcrumbs) {
    writer.begin_object().key("label").string(crumb.label);
    writer.key("path").string(crumb.path).end_object();
  }
  writer.end_array().end_object();
}

}  // namespace olvane::fs
