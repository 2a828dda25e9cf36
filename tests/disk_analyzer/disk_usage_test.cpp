/*
 * Checks disk_usage_tree, which resolves a drive-letter root through a PathMap and returns totals
 * plus child nodes, each with size, counts and percent of its parent. A depth argument sets how
 * many levels get nodes, and each level keeps only a capped number of nodes, while the totals
 * still cover everything. Root errors come back as the application's Spanish texts. The checks
 * also cover the JSON key order from write_disk_usage_report and the analyze_disk_usage command,
 * which replies with that JSON or with the error text.
 */
#include "disk_analyzer/disk_usage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "disk_analyzer/scratch_mount.h"
#include "fs/temp_tree.h"

namespace olvane::disk_analyzer {
namespace {

namespace stdfs = std::filesystem;
using testing::drives_for;
using testing::TempTree;

// Returns the first node with that name, or nullptr; callers assert non-null before dereferencing.
const DiskUsageNode* node_named(const std::vector<DiskUsageNode>& nodes, std::string_view name) {
  for (const DiskUsageNode& node : nodes)
    if (node.name == name) return &node;
  return nullptr;
}

TEST(DiskUsage, RootErrors) {
  TempTree tree;
  tree.file("a.txt", "x");
  const auto drives = drives_for(tree);
  struct Case {
    std::string root;
    std::string error;
  };
  // A missing folder, a drive letter the PathMap does not hold, and a root that is a file, whose
  // text carries the system's error for "not a folder".
  const Case cases[] = {
      {"D:\\missing", "La ruta 'D:\\missing' no existe"},
      {"Q:\\", "La ruta 'Q:\\' no existe"},
      {"D:\\a.txt", "No se pudo leer 'D:\\a.txt': No es una carpeta (os error 20)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    const auto report = disk_usage_tree(drives, c.root, 1);
    ASSERT_FALSE(report);
    EXPECT_EQ(report.error().text, c.error);
  }
}

TEST(DiskUsage, OneLevelTotalsPercentsAndLinks) {
  TempTree tree;
  tree.file("big.bin", std::string(600, 'b'));
  tree.file("docs/a.txt", std::string(300, 'a'));
  tree.file("docs/Windows/b.txt", std::string(100, 'w'));
  tree.file(".hidden", "");
  stdfs::create_directory_symlink(tree.root() / "docs", tree.root() / "docs-link");
  stdfs::create_symlink(tree.root() / "big.bin", tree.root() / "big-link");
  stdfs::create_directory_symlink(tree.root(), tree.root() / "docs/loop");
  const auto drives = drives_for(tree);

  // Depth 0 still lists the root's children but gives none of them children of their own.
  const auto report = disk_usage_tree(drives, "D:\\", 0);
  ASSERT_TRUE(report) << report.error().text;
  EXPECT_EQ(report->root, "D:\\");
  // 600 + 300 + 100 + 0 bytes; neither link adds size, and the loop link under docs is not
  // followed.
  EXPECT_EQ(report->total_size, 1000u);
  EXPECT_EQ(report->total_files, 4u);
  // Windows is counted here, because this walk has no deadline.
  EXPECT_EQ(report->total_dirs, 2u);  // docs and Windows below it
  ASSERT_EQ(report->children.size(), 3u);
  EXPECT_EQ(report->children[0].name, "big.bin");
  // 600 / 1000 * 100 = 60; here the largest child comes first.
  EXPECT_DOUBLE_EQ(report->children[0].percent, 60.0);
  const DiskUsageNode* docs = node_named(report->children, "docs");
  ASSERT_NE(docs, nullptr);
  EXPECT_EQ(docs->path, "D:\\docs");
  EXPECT_TRUE(docs->is_dir);
  EXPECT_EQ(docs->size, 400u);
  EXPECT_EQ(docs->file_count, 2u);  // the link back to the root is neither entered nor counted
  EXPECT_EQ(docs->dir_count, 1u);
  EXPECT_TRUE(docs->children.empty());

  json::Writer writer;
  write_disk_usage_report(writer, *report);
  // ordered_json keeps the written key order, so the comparisons below check order as well as
  // names.
  const auto parsed = nlohmann::ordered_json::parse(writer.view());
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"root", "total_size", "total_files", "total_dirs",
                                            "elapsed_ms", "children"}));
  keys.clear();
  for (const auto& [key, value] : parsed["children"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "path", "size", "file_count", "dir_count",
                                            "is_dir", "percent", "children"}));
}

TEST(DiskUsage, KeptCountsAtBothLevels) {
  TempTree tree;
  // Files f0..f60 sized 1..61 bytes sum to 61 * 62 / 2 = 1891; many holds 30 * 10 + 5 = 305.
  for (int i = 0; i < 61; ++i) tree.file("f" + std::to_string(i), std::string(i + 1, 'x'));
  for (int i = 0; i < 30; ++i) tree.file("many/e" + std::to_string(i), std::string(10, 'e'));
  tree.file("many/sub/deep.bin", std::string(5, 'd'));
  const auto drives = drives_for(tree);

  const auto flat = disk_usage_tree(drives, "D:\\", 1);
  ASSERT_TRUE(flat);
  // The root has 62 candidate nodes (61 files plus many), but only 60 are kept.
  EXPECT_EQ(flat->children.size(), 60u);
  const std::uint64_t expected_size = 61 * 62 / 2 + 300 + 5;
  EXPECT_EQ(flat->total_size, expected_size);
  EXPECT_EQ(flat->total_files, 61u + 31);
  // many and many/sub are the two folders.
  EXPECT_EQ(flat->total_dirs, 2u);
  double percents = 0;
  for (const DiskUsageNode& node : flat->children) percents += node.percent;
  EXPECT_LT(percents, 100.0);  // the smallest of the 62 nodes is not returned

  const auto deep = disk_usage_tree(drives, "D:\\", 2);
  ASSERT_TRUE(deep);
  const DiskUsageNode* many = node_named(deep->children, "many");
  ASSERT_NE(many, nullptr);
  // Under many, 31 candidates (30 files plus sub) are cut to 25.
  EXPECT_EQ(many->children.size(), 25u);
  EXPECT_EQ(many->size, 305u);
  EXPECT_EQ(many->file_count, 31u);
  EXPECT_EQ(many->dir_count, 1u);
  EXPECT_TRUE(many->children.front().path.starts_with("D:\\many\\e"));
  // Second-level percents are of the parent's size: 10 / 305 * 100, about 3.28.
  EXPECT_DOUBLE_EQ(many->children.front().percent, 10.0 / 305.0 * 100.0);
  EXPECT_EQ(node_named(many->children, "sub"), nullptr);  // the smallest leaf is not kept
  for (const DiskUsageNode& leaf : many->children) EXPECT_TRUE(leaf.children.empty());

  // One level deeper changes neither the totals nor the second-level cap.
  const auto deeper = disk_usage_tree(drives, "D:\\", 3);
  ASSERT_TRUE(deeper);
  EXPECT_EQ(deeper->total_size, deep->total_size);
  EXPECT_EQ(node_named(deeper->children, "many")->children.size(), 25u);
}

TEST(DiskUsage, EmptyFilesAndFoldersGiveZeroPercents) {
  TempTree tree;
  tree.file("a", "");
  tree.folder("b");
  const auto report = disk_usage_tree(drives_for(tree), "D:\\", 2);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->total_size, 0u);
  // A zero total gives a percent of exactly 0.0 rather than a division result.
  for (const DiskUsageNode& node : report->children) EXPECT_EQ(node.percent, 0.0);
  TempTree empty;
  const auto none = disk_usage_tree(drives_for(empty), "D:\\", 1);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->total_size + none->total_files + none->total_dirs, 0u);
  EXPECT_TRUE(none->children.empty());
}

TEST(DiskUsage, AMountInTheRootGivesNoNode) {
  TempTree tree;
  tree.file("own.bin", "1234");
  testing::ScratchMount mount(tree.root() / "mnt");
  if (!mount.mounted()) GTEST_SKIP() << "no privilege to mount a tmpfs";
  tree.file("mnt/other.bin", std::string(100, 'o'));
  const auto report = disk_usage_tree(drives_for(tree), "D:\\", 2);
  ASSERT_TRUE(report);
  // The mount point gives no node; only own.bin is listed and counted.
  ASSERT_EQ(report->children.size(), 1u);
  EXPECT_EQ(report->total_size, 4u);
}

TEST(DiskUsage, CommandRepliesTheReport) {
  TempTree tree;
  tree.file("a.bin", "abc");
  testing::TestApp app(std::nullopt, drives_for(tree));
  const auto reply = app.call("analyze_disk_usage", R"({"root":"D:\\","maxDepth":1})");
  ASSERT_TRUE(reply && reply->ok) << reply->body;
  const auto parsed = nlohmann::json::parse(reply->body);
  EXPECT_EQ(parsed["total_size"], 3);
  EXPECT_EQ(parsed["children"][0]["path"], "D:\\a.bin");
  // On failure the reply has ok false and its body is the bare error text, not JSON.
  const auto missing = app.call("analyze_disk_usage", R"({"root":"D:\\nope","maxDepth":1})");
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(missing->body, "La ruta 'D:\\nope' no existe");
}

}  // namespace
}  // namespace olvane::disk_analyzer
