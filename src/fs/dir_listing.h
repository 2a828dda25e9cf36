// DirListing: one listed folder, and the folder listing service behind
// `list_directory` (also used by the PC share and MCP servers), with the path
// normalisation and the display order it applies. RemoteListing and
// Breadcrumb are the cloud and phone listings' replies, written here too.
//
// `read_dir_fast` and `list_directory` read the disk and block (blocking
// pool); the rest is pure and may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::fs {

struct DirListing {
  std::string path;
  std::optional<std::string> parent;  // none at a root
  std::vector<FileEntry> entries;     // display order
  std::uint64_t total_dirs = 0;
  std::uint64_t total_files = 0;
  std::uint64_t total_size = 0;  // sizes of the non-folders, held at 2^64 - 1
  std::uint64_t elapsed_us = 0;
};

struct Breadcrumb {
  std::string label;
  std::string path;
};

struct RemoteListing {
  DirListing listing;
  std::vector<Breadcrumb> breadcrumbs;  // root first
};

enum class SortKey { kName, kSize, kType, kModified };

// "size", "type", "modified" exactly; any other text (including "Size") is kName.
[[nodiscard]] SortKey sort_key_from(std::string_view sort_by);
// True for "desc" in any ASCII case.
[[nodiscard]] bool is_descending(std::string_view sort_dir);

// " C:/Users/ana/ " -> "C:\Users\ana"; "C:" -> "C:\"; "C:\\" -> "C:"; texts of
// up to three characters keep their trailing backslash.
[[nodiscard]] std::string normalize_path(std::string_view text);

// Case-insensitive name order: ASCII names compare with A-Z lowered, others
// after full Unicode lower-casing, bytewise, a prefix first. Negative, zero or
// positive.
[[nodiscard]] int compare_names_ci(std::string_view a, std::string_view b);

// The display order: folders first, then the key (if any), then the name; the
// direction reverses key and name but never the folders-first rule.
[[nodiscard]] int compare_dir_entries(SortKey key, bool descending, const FileEntry& a,
                                      const FileEntry& b);

// Sorts `entries` into the display order; from 512 entries on the oneTBB pool.
void sort_dir_entries(std::vector<FileEntry>& entries, SortKey key, bool descending);

// The entries of `folder` (a normalised Windows path), in file-system order,
// dot names left out unless `show_hidden`. Fails with "No se pudo leer
// '{folder}': {message} (os error N)".
[[nodiscard]] Result<std::vector<FileEntry>> read_dir_fast(const platform::PathMap& drives,
                                                           std::string_view folder,
                                                           bool show_hidden);

// Normalises `path`, reads it, sorts and totals it.
[[nodiscard]] Result<DirListing> list_directory(const platform::PathMap& drives,
                                                std::string_view path, bool show_hidden,
                                                std::string_view sort_by,
                                                std::string_view sort_dir);

// Whether a listing leaves out an entry, decided as it is read, with the
// entry's own metadata (a link describes itself).
using WithheldEntry = std::function<bool(const FileEntry& entry, const platform::DirEntry& item)>;

// The same listing of a folder already open as `folder_fd`, its entries
// named under `path` (the Windows path of that folder): the folder is not
// looked up again by its path, so what is read is what was opened. Entries
// `withheld` leaves out still count in the totals.
[[nodiscard]] Result<DirListing> list_open_directory(int folder_fd, std::string_view path,
                                                     bool show_hidden, std::string_view sort_by,
                                                     std::string_view sort_dir,
                                                     const WithheldEntry& withheld = {});

// Whether the folder `path` names holds at least `count` entries, hidden ones
// included; reads names only, no further than needed. False when it cannot be
// read (its listing then says why).
[[nodiscard]] bool folder_has_at_least(const platform::PathMap& drives, std::string_view path,
                                       std::size_t count);

void write_dir_listing(json::Writer& writer, const DirListing& listing);
void write_remote_listing(json::Writer& writer, const RemoteListing& listing);

}  // namespace olvane::fs
