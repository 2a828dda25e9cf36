// The index cache file search_index_v3.bin in the app data folder: written at
// the end of every build, its header read at start-up, read in full by the
// first query that finds the index empty. Little-endian, no padding:
//
//   "OLVX0003" | last_indexed_ms i64 (0 = none) | engine str | root count u32
//   | roots str... | entry count u64 | folder count u32 | folders str...
//   | names length u64 | names | entries, 27 bytes each:
//   name_offset u32, name_len u16, dir_index u32, is_dir u8, size u64,
//   modified_ms i64
//
// where str is a u32 byte length (at most 8,192) and that many UTF-8 bytes.
// A damaged file or one over a limit is ignored as a whole.
//
// Every call blocks on the disk (blocking pool or the build's thread).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <vector>

#include "platform/private_file.h"
#include "search/search_index.h"
#include "search_records/index_status.h"

namespace olvane::search {

struct SearchEngine;

inline constexpr std::size_t kMaxCacheString = 8'192;
inline constexpr std::uint32_t kMaxCacheRoots = 256;
inline constexpr std::uint64_t kMaxCacheEntries = 2'000'000;
inline constexpr std::uint32_t kMaxCacheDirs = 500'000;
inline constexpr std::uint64_t kMaxCacheNames = 268'435'456;

struct IndexCacheHeader {
  std::optional<std::int64_t> last_indexed_ms;
  std::string engine;
  std::vector<std::string> roots;
  std::uint64_t entry_count = 0;
  std::uint32_t folder_count = 0;
};

// "<app data>/search_index_v3.bin" (POSIX); none without a home folder.
[[nodiscard]] std::optional<std::string> index_cache_path();

// Writes the index to "<path>.tmp" (0600, in a 0700 folder) and renames it
// over `cache_path`, then removes the old search_index_v2.bin beside it. An
// index beyond the folder or name limits is stored in part: only the entries
// whose folder and name fit. Returns false when the write stopped.
bool write_index_cache(const std::string& cache_path, const SearchIndex& index,
                       const IndexStatus& status);

// "string too long in cache", "invalid utf8", or the read failure's text.
[[nodiscard]] tl::expected<std::string, std::string> read_cache_string(
    platform::FileReader& reader);
[[nodiscard]] tl::expected<IndexCacheHeader, std::string> read_cache_header(
    platform::FileReader& reader);

// The whole file as an index and its header; none when any check fails or
// the file holds no entry.
struct LoadedIndex {
  IndexCacheHeader header;
  SearchIndex index;
};
[[nodiscard]] std::optional<LoadedIndex> read_index_cache(const std::string& cache_path);

// Reads the header into the status (indexed_count, roots, engine,
// last_indexed_ms, from_cache true) when it is valid and counts at least one
// entry; answers whether it did.
bool load_index_cache_header(const std::string& cache_path, const SearchEngine& engine);

// Reads the whole file and publishes it as the index, then the status, when
// the index is still empty; answers whether it did. Sends no event.
bool load_full_index_cache(const std::string& cache_path, const SearchEngine& engine);

}  // namespace olvane::search
