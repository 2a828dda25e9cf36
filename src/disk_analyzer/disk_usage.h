// The disk usage tree: for each entry of a folder its size, file and folder
// counts and share of the whole, and at depth 2 the same one level further
// down. Used by the analyze_disk_usage command and the MCP disk-usage tool.
//
// `disk_usage_tree` blocks on the file system (blocking pool); it measures
// entries in parallel on the oneTBB pool (nested for the second level). It
// keeps nothing between calls. The writer is pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/writer.h"
#include "platform/path_map.h"
#include "platform/result.h"

namespace olvane::disk_analyzer {

inline constexpr std::size_t kRootNodesKept = 60;
inline constexpr std::size_t kLeavesKept = 25;

struct DiskUsageNode {
  std::string name;
  std::string path;  // Windows form
  std::uint64_t size = 0;
  std::uint64_t file_count = 0;
  std::uint64_t dir_count = 0;  // not counting the folder itself
  bool is_dir = false;
  double percent = 0;
  std::vector<DiskUsageNode> children;  // largest first, at most 25, only at depth 2
};

struct DiskUsageReport {
  std::string root;  // as passed
  std::uint64_t total_size = 0;
  std::uint64_t total_files = 0;
  std::uint64_t total_dirs = 0;
  std::uint64_t elapsed_ms = 0;
  std::vector<DiskUsageNode> children;  // largest first, at most 60
};

void write_disk_usage_report(json::Writer& writer, const DiskUsageReport& report);

// Measures the entries of `root` (a Windows path). Links and mount points
// give no node. Fails with "La ruta '{}' no existe" when the root cannot be
// reached and "No se pudo leer '{}': {}" when it cannot be listed.
// `max_depth` below 2 gives one level, 2 and more give two.
[[nodiscard]] Result<DiskUsageReport> disk_usage_tree(const platform::PathMap& drives,
                                                      std::string_view root,
                                                      std::uint64_t max_depth);

}  // namespace olvane::disk_analyzer
