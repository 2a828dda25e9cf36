/*
 * Tests IncomingFile, which writes bytes into a file in a folder and gives it a name only through
 * claim, and only when that name is free. The first two tests run both IncomingKind values. They
 * check that any existing entry blocks a claim, that a file dropped before claiming leaves the
 * folder empty, and that a missing folder is reported. The last test makes many hidden files at
 * once in one folder and checks that every one of them reaches its own name.
 */
#include "platform/incoming_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "fs/temp_tree.h"
#include "platform/temp_dir.h"

namespace olvane::platform {
namespace {

namespace stdfs = std::filesystem;
using testing::TempDir;
using testing::TempTree;

TEST(IncomingFile, ClaimsOnlyAFreeName) {
  for (const IncomingKind kind : {IncomingKind::kBest, IncomingKind::kHidden}) {
    SCOPED_TRACE(kind == IncomingKind::kBest ? "unnamed" : "hidden");
    TempDir dir;
    std::ofstream(dir / "taken") << "old";
    stdfs::create_directory(dir.path() / "folder");
    stdfs::create_symlink(dir / "nowhere", dir / "dangling");
    auto file = IncomingFile::create(dir.path(), kind);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->is_hidden(), kind == IncomingKind::kHidden);
    ASSERT_TRUE(file->write("new bytes"));
    // Every kind of existing entry blocks the name, even a dangling symlink. A refused claim still
    // leaves the file able to take "fresh" later.
    for (const char* name : {"taken", "folder", "dangling"})
      EXPECT_EQ(file->claim(name).error(), std::errc::file_exists) << name;
    ASSERT_TRUE(file->sync_file());
    ASSERT_TRUE(file->claim("fresh"));
    ASSERT_TRUE(file->sync_folder());
    EXPECT_EQ(TempTree::read(dir.path() / "taken"), "old");
    // The dangling link is not followed through: its target "nowhere" is never created by the
    // claim.
    EXPECT_FALSE(stdfs::exists(dir / "nowhere"));
    EXPECT_EQ(TempTree::read(dir.path() / "fresh"), "new bytes");
    EXPECT_EQ(TempTree::names_in(dir.path()),
              (std::set<std::string>{"dangling", "folder", "fresh", "taken"}));
  }
}

TEST(IncomingFile, AnUnclaimedFileLeavesNothing) {
  for (const IncomingKind kind : {IncomingKind::kBest, IncomingKind::kHidden}) {
    TempDir dir;
    {
      // The file leaves this scope without a claim, so its destruction must remove every trace,
      // including the hidden entry for the hidden kind.
      auto file = IncomingFile::create(dir.path(), kind);
      ASSERT_TRUE(file);
      ASSERT_TRUE(file->write("dropped"));
    }
    EXPECT_TRUE(TempTree::names_in(dir.path()).empty());
  }
  // The one-argument create aims at a folder that does not exist and must fail with
  // no_such_file_or_directory, not create the folder.
  EXPECT_EQ(IncomingFile::create("/nonexistent-olvane-folder").error(),
            std::errc::no_such_file_or_directory);
}

TEST(IncomingFile, ManyHiddenFilesAtOnceInOneFolderAllArrive) {
  // Each new hidden file first clears the folder of leftovers: none of the
  // others being made at the same moment may be taken for one.
  constexpr int kThreads = 12;
  constexpr int kEach = 40;
  TempDir dir;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto file = IncomingFile::create(dir.path(), IncomingKind::kHidden);
        if (!file || !file->write("bytes") ||
            !file->claim("file-" + std::to_string(t) + "-" + std::to_string(i)))
          ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // 12 threads times 40 files gives 480 names. An extra entry would be a leftover hidden file, and
  // a missing one a file that another thread's clearing removed.
  EXPECT_EQ(TempTree::names_in(dir.path()).size(), std::size_t{kThreads * kEach});
}

}  // namespace
}  // namespace olvane::platform
