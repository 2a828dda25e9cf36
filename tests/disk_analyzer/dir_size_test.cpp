/*
 * Checks dir_size_recursive against temporary trees, by hand-summed numbers and by the size total
 * from find. Symlinks are never followed, hard links count once per name, and a FIFO counts as a
 * file. With a deadline, system folder names are skipped at every depth. A set cancel flag or a
 * past deadline ends the walk with complete false. A mount below the start folder is neither
 * entered nor counted.
 */
#include "disk_analyzer/dir_size.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "disk_analyzer/scratch_mount.h"
#include "fs/temp_tree.h"

namespace olvane::disk_analyzer {
namespace {

namespace stdfs = std::filesystem;
using testing::TempTree;

// A cancel flag that stays false, for walks that must run to the end.
const std::atomic<bool> kNever{false};

// The sum of `find -type f -printf %s` under `folder`: the outside judge of sizes.
std::uint64_t find_sum(const stdfs::path& folder) {
  // -xdev keeps find on one file system and -type f leaves out links and FIFOs; awk's s+0 prints 0
  // instead of an empty line when no file exists.
  const std::string command = "find '" + folder.string() +
                              "' -xdev -type f -printf '%s\\n' | awk '{s+=$1} END {print s+0}'";
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), pclose);
  unsigned long long sum = 0;
  // UINT64_MAX on a failed pipe or read can never equal a real total, so the comparison fails
  // loudly.
  if (!pipe || std::fscanf(pipe.get(), "%llu", &sum) != 1) return UINT64_MAX;
  return sum;
}

TEST(DirSize, CountsFilesAndFoldersWithoutFollowingLinks) {
  TempTree tree;
  tree.file("a.bin", std::string(1000, 'a'));
  tree.file(".hidden", std::string(10, 'h'));
  tree.file("sub/b.bin", std::string(300, 'b'));
  tree.file("sub/deeper/c.bin", std::string(7, 'c'));
  tree.folder("empty");
  tree.file("Windows/kept.bin", std::string(20, 'w'));
  stdfs::create_symlink(tree.root() / "sub", tree.root() / "loop");     // a folder link
  stdfs::create_symlink(tree.root() / "a.bin", tree.root() / "alias");  // a file link
  stdfs::create_hard_link(tree.root() / "a.bin", tree.root() / "sub/hard.bin");
  ASSERT_EQ(mkfifo((tree.root() / "pipe").c_str(), 0600), 0);

  const DirTotals totals = dir_size_recursive(tree.root().string(), kNever, std::nullopt);
  EXPECT_TRUE(totals.complete);
  EXPECT_EQ(totals.size, find_sum(tree.root()));
  // hard.bin adds a.bin's 1000 bytes a second time; the file link and the FIFO add nothing: 2337
  // in all.
  EXPECT_EQ(totals.size, 1000u + 10 + 300 + 7 + 20 + 1000);
  // a.bin, .hidden, b.bin, c.bin, kept.bin, hard.bin, the file link, the FIFO.
  EXPECT_EQ(totals.file_count, 8u);
  // sub, deeper, empty, Windows: the folder link is neither entered nor counted.
  EXPECT_EQ(totals.dir_count, 4u);
}

TEST(DirSize, ADeadlineSkipsSystemFolderNamesAtEveryLevel) {
  TempTree tree;
  tree.file("WinSxS/a", "12345");
  tree.file("keep/ProgramData/b", "123");
  tree.file("keep/$Recycle.Bin/c", "1");
  tree.file("keep/d", "12");
  const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
  // With a deadline an hour away, WinSxS, ProgramData and $Recycle.Bin are skipped, leaving keep/d
  // (2 bytes) and the keep folder.
  const DirTotals with_deadline = dir_size_recursive(tree.root().string(), kNever, later);
  EXPECT_TRUE(with_deadline.complete);
  EXPECT_EQ(with_deadline.size, 2u);
  EXPECT_EQ(with_deadline.dir_count, 1u);
  const DirTotals without = dir_size_recursive(tree.root().string(), kNever, std::nullopt);
  // Without a deadline nothing is skipped: 5 + 3 + 1 + 2 = 11 bytes across WinSxS, keep,
  // ProgramData and $Recycle.Bin.
  EXPECT_EQ(without.size, 11u);
  EXPECT_EQ(without.dir_count, 4u);
}

TEST(DirSize, CancelAndPastDeadlineStopIncomplete) {
  TempTree tree;
  tree.file("a/b", "x");
  const std::atomic<bool> cancelled{true};
  // A flag that is already set stops the walk before it can finish.
  EXPECT_FALSE(dir_size_recursive(tree.root().string(), cancelled, std::nullopt).complete);
  const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  const DirTotals late = dir_size_recursive(tree.root().string(), kNever, past);
  EXPECT_FALSE(late.complete);
  // A deadline already past stops the walk before any file is counted.
  EXPECT_EQ(late.file_count, 0u);
}

TEST(DirSize, AMountBelowTheStartIsNeitherEnteredNorCounted) {
  TempTree tree;
  tree.file("own.bin", "1234");
  testing::ScratchMount mount(tree.root() / "mnt");
  if (!mount.mounted()) GTEST_SKIP() << "no privilege to mount a tmpfs";
  tree.file("mnt/other.bin", std::string(100, 'o'));
  const DirTotals totals = dir_size_recursive(tree.root().string(), kNever, std::nullopt);
  EXPECT_EQ(totals.size, 4u);
  EXPECT_EQ(totals.file_count, 1u);
  // mnt itself adds no folder, so dir_count stays 0 and only own.bin's 4 bytes count.
  EXPECT_EQ(totals.dir_count, 0u);
  // The start folder itself is entered even when it is a mount point.
  const DirTotals inside = dir_size_recursive((tree.root() / "mnt").string(), kNever, std::nullopt);
  EXPECT_EQ(inside.size, 100u);
}

}  // namespace
}  // namespace olvane::disk_analyzer
