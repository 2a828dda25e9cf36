// The duplicate finder: files under a folder whose contents are byte for
// byte identical, as groups, largest waste first. Used by the
// find_duplicate_files command and the MCP duplicates tool.
//
// Candidates narrow in three stages: the same size, then the same BLAKE3 of
// the first 16 KiB and the last 4 KiB, then the same BLAKE3 of the whole
// file. The walk is bounded by a 15-second deadline and 150,000 regular
// files; links are never followed, other file systems below the root are not
// entered, and only regular files are ever opened.
//
// `find_duplicates` blocks (blocking pool) while the search runs on a
// background thread of its own (lowered priority): the walk reads folders on
// 4 threads and the hashing runs on one thread per usable core, all started
// from it and as low. The writer is pure.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::duplicates {

inline constexpr std::chrono::seconds kWalkDeadline{15};
inline constexpr std::uint64_t kMaxRegularFiles = 150'000;
inline constexpr std::size_t kGroupsKept = 100;
inline constexpr unsigned kWalkThreads = 4;

struct DuplicateFile {
  std::string name;
  std::string path;    // the root as passed, then one component per level
  std::string parent;  // the folder that holds the file
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;  // 0 before 1970
  std::string extension;
  fs::Category category = fs::Category::kOther;
};

struct DuplicateGroup {
  std::string hash;  // BLAKE3 of the contents, 64 lower-case hex digits
  std::uint64_t size = 0;
  std::uint64_t wasted_bytes = 0;    // size × (files − 1), saturating
  std::vector<DuplicateFile> files;  // newest first
};

struct DuplicateReport {
  std::string root;  // as passed
  std::uint64_t scanned_files = 0;
  std::vector<DuplicateGroup> duplicate_groups;  // largest waste first, at most 100
  std::uint64_t total_wasted_bytes = 0;          // over every group found
  std::uint64_t elapsed_ms = 0;
};

void write_duplicate_report(json::Writer& writer, const DuplicateReport& report);

// Searches under `root` (a Windows path) for duplicates of at least
// `min_size_bytes` (0 counts as 1: empty files never form a group),
// `max_depth` levels deep (0: no limit; 1: the root's own files). Fails with
// "La ruta '{}' no existe" when the root cannot be reached; a root that is a
// file gives an empty report.
[[nodiscard]] Result<DuplicateReport> find_duplicates(const platform::PathMap& drives,
                                                      std::string_view root,
                                                      std::uint64_t min_size_bytes,
                                                      std::uint64_t max_depth);

// The same search with the walk's time budget given: find_duplicates gives
// it 15 seconds.
[[nodiscard]] Result<DuplicateReport> find_duplicates_within(
    const platform::PathMap& drives, std::string_view root, std::uint64_t min_size_bytes,
    std::uint64_t max_depth, std::chrono::steady_clock::duration walk_budget);

}  // namespace olvane::duplicates
