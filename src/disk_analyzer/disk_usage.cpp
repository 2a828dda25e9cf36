/*
 * Measures each entry of a folder for the disk-usage report. The root is listed once, and every
 * file, special item or folder becomes a node; links and mount points are dropped by
 * `list_measurable`. Folders are measured in parallel, either as whole totals or, at depth 2,
 * through their own listed entries. Nodes are then sorted largest first, and totals and percents
 * are taken over all of them. Only after that is the list cut to `kRootNodesKept`, so the report
 * totals still count the entries that were dropped.
 */
#include "disk_analyzer/disk_usage.h"

#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "disk_analyzer/dir_size.h"
#include "platform/directory_reader.h"
#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/folder_reader.h"
#include "platform/path_map.h"
#include "platform/windows_path.h"

namespace olvane::disk_analyzer {
namespace {

// One listed entry that may become a node: links and mount points never do.
struct Listed {
  // The name as the reader gave it, kept raw because it yields both the display name and the
  // Windows-form path, and is also joined onto the POSIX path to walk a folder.
  std::string raw_name;
  bool is_dir = false;
  // Only files and special items carry a size here; folders start at 0 and are measured later by
  // the caller.
  std::uint64_t size = 0;
};

// Drains the reader to its end in listing order, so the result's indices match the node vectors
// the callers size from it.
std::vector<Listed> list_measurable(platform::FolderReader& reader) {
  std::vector<Listed> listed;
  platform::FolderItem item;
  while (reader.next(item)) {
    switch (item.kind) {
      case platform::ItemKind::kFolder:
        listed.push_back({std::string(item.name), true, 0});
        break;
      case platform::ItemKind::kFile:
      case platform::ItemKind::kSpecial:
        listed.push_back({std::string(item.name), false, item.size});
        break;
      case platform::ItemKind::kFileLink:
      case platform::ItemKind::kFolderLink:
      case platform::ItemKind::kMountPoint:
        break;
    }
  }
  return listed;
}

// Sorts by size only, largest first; nodes of equal size come out in no fixed order.
void sort_largest_first(std::vector<DiskUsageNode>& nodes) {
  tbb::parallel_sort(
      nodes.begin(), nodes.end(),
      [](const DiskUsageNode& a, const DiskUsageNode& b) { return a.size > b.size; });
}

// A total of 0 gives every node 0.0 rather than dividing by zero; a node of 250 bytes under a
// total of 1000 gets 25.0.
void set_percents(std::vector<DiskUsageNode>& nodes, std::uint64_t total) {
  for (DiskUsageNode& node : nodes)
    node.percent =
        total == 0 ? 0.0 : static_cast<double>(node.size) / static_cast<double>(total) * 100.0;
}

// Folders leave size and counts at zero for `fill_totals` or `fill_with_leaves` to fill, while
// each file counts as one file of its listed size.
DiskUsageNode make_node(const Listed& entry, std::string_view parent_path) {
  DiskUsageNode node;
  node.name = platform::display_name(entry.raw_name);
  node.path = winpath::join(parent_path, platform::windows_name(entry.raw_name));
  node.is_dir = entry.is_dir;
  if (!entry.is_dir) {
    node.size = entry.size;
    node.file_count = 1;
  }
  return node;
}

void fill_totals(DiskUsageNode& node, const std::string& posix) {
  // Never set, and the walk gets no deadline, so a folder measured here is always walked to its
  // end.
  static const std::atomic<bool> kNeverCancelled{false};
  const DirTotals totals = dir_size_recursive(posix, kNeverCancelled, std::nullopt);
  node.size = totals.size;
  node.file_count = totals.file_count;
  node.dir_count = totals.dir_count;
}

// A folder of the root measured one level further down: its leaves, the
// largest 25 kept, its totals counting all of them.
void fill_with_leaves(DiskUsageNode& node, const std::string& posix) {
  auto reader = platform::FolderReader::open(posix, false);
  if (!reader) return;
  const std::vector<Listed> listed = list_measurable(*reader);
  std::vector<DiskUsageNode> leaves(listed.size());
  // Each task writes only `leaves[i]`, so the parallel fill needs no lock; this runs nested inside
  // the root's own `parallel_for`.
  tbb::parallel_for(std::size_t{0}, listed.size(), [&](std::size_t i) {
    leaves[i] = make_node(listed[i], node.path);
    if (listed[i].is_dir) fill_totals(leaves[i], platform::join_posix(posix, listed[i].raw_name));
  });
  sort_largest_first(leaves);
  // Sums every leaf before the cut to `kLeavesKept`, so the folder's totals include leaves that
  // are dropped; each folder leaf also adds one for itself to `dir_count`.
  for (const DiskUsageNode& leaf : leaves) {
    node.size += leaf.size;
    node.file_count += leaf.file_count;
    node.dir_count += leaf.dir_count + (leaf.is_dir ? 1 : 0);
  }
  // Leaf percents are shares of this folder's size, not of the whole report.
  set_percents(leaves, node.size);
  if (leaves.size() > kLeavesKept) leaves.resize(kLeavesKept);
  node.children = std::move(leaves);
}

void write_node(json::Writer& writer, const DiskUsageNode& node) {
  writer.begin_object();
  writer.key("name").string(node.name);
  writer.key("path").string(node.path);
  writer.key("size").u64(node.size);
  writer.key("file_count").u64(node.file_count);
  writer.key("dir_count").u64(node.dir_count);
  writer.key("is_dir").boolean(node.is_dir);
  writer.key("percent").f64(node.percent);
  writer.key("children").begin_array();
  for (const DiskUsageNode& child : node.children) write_node(writer, child);
  writer.end_array();
  writer.end_object();
}

}  // namespace

void write_disk_usage_report(json::Writer& writer, const DiskUsageReport& report) {
  writer.begin_object();
  writer.key("root").string(report.root);
  writer.key("total_size").u64(report.total_size);
  writer.key("total_files").u64(report.total_files);
  writer.key("total_dirs").u64(report.total_dirs);
  writer.key("elapsed_ms").u64(report.elapsed_ms);
  writer.key("children").begin_array();
  for (const DiskUsageNode& node : report.children) write_node(writer, node);
  writer.end_array();
  writer.end_object();
}

Result<DiskUsageReport> disk_usage_tree(const platform::PathMap& drives, std::string_view root,
                                        std::uint64_t max_depth) {
  const auto started = std::chrono::steady_clock::now();
  // Built up front because both the failed path mapping and the failed stat return the same
  // message.
  const std::string missing = "La ruta '" + std::string(root) + "' no existe";
  const auto posix = drives.to_posix(root);
  // The stat follows links, so a root that is a link to a reachable folder is accepted.
  if (!posix || !platform::stat_path(*posix, platform::FollowLinks::kYes)) return fail(missing);
  auto reader = platform::FolderReader::open(*posix);
  if (!reader)
    return fail("No se pudo leer '" + std::string(root) +
                "': " + platform::io_error_text(reader.error()));
  const std::vector<Listed> listed = list_measurable(*reader);

  DiskUsageReport report;
  report.root = std::string(root);
  std::vector<DiskUsageNode> nodes(listed.size());
  tbb::parallel_for(std::size_t{0}, listed.size(), [&](std::size_t i) {
    nodes[i] = make_node(listed[i], root);
    if (!listed[i].is_dir) return;
    const std::string child = platform::join_posix(*posix, listed[i].raw_name);
    // A `max_depth` of 0 or 1 measures each folder as a single total; 2 or more also fills its
    // largest leaves.
    if (max_depth >= 2)
      fill_with_leaves(nodes[i], child);
    else
      fill_totals(nodes[i], child);
  });
  sort_largest_first(nodes);
  // Example: folder A holding 2 subfolders and folder B holding none give total_dirs (2+1)+(0+1) =
  // 4.
  for (const DiskUsageNode& node : nodes) {
    report.total_size += node.size;
    report.total_files += node.file_count;
    report.total_dirs += node.dir_count + (node.is_dir ? 1 : 0);
  }
  set_percents(nodes, report.total_size);
  report.elapsed_ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  // The cut comes after totals and percents, so the kept nodes' percents may sum to less than 100.
  if (nodes.size() > kRootNodesKept) nodes.resize(kRootNodesKept);
  report.children = std::move(nodes);
  return report;
}

}  // namespace olvane::disk_analyzer
