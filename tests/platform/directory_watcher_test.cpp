/*
 * Checks DirectoryWatcher::create against a temporary folder. Each test starts a watcher with a
 * ChangeCounter's callback, changes the file system, then waits on the counter for the reported
 * changes. After reset of the returned watcher the tests expect no further callbacks, so counts
 * read then are final. The failure cases compare the std::errc that create returns.
 */
#include "platform/directory_watcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/temp_dir.h"

namespace olvane::platform {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using olvane::testing::TempDir;
using olvane::testing::write_file;

// Counts the changes a watcher reports and lets the test wait for them.
class ChangeCounter {
 public:
  // The lambda captures this, so the counter must outlive every watcher given its callback. Each
  // test declares the counter before the watcher, so the watcher is destroyed first.
  DirectoryWatcher::OnChange callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      // Notifying while the lock is held wakes wait_for_at_least, which then rechecks count_
      // against its target.
      changed_.notify_all();
    };
  }
  // Returns false if the deadline passes with fewer than count changes. The predicate form also
  // covers changes counted before the wait began, and spurious wakeups.
  bool wait_for_at_least(int count, std::chrono::milliseconds deadline = 5s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, deadline, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(DirectoryWatcher, ReportsEachKindOfChangeInTheFolder) {
  TempDir dir;
  write_file(dir.path() / "old.txt", "x");
  stdfs::create_directory(dir.path() / "sub");
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in order and depend on one another: rename needs the new.txt that create made,
  // and remove needs the renamed.txt that rename made.
  const Case cases[] = {
      {"create", [&] { write_file(dir.path() / "new.txt", "a"); }},
      {"write", [&] { std::ofstream(dir.path() / "old.txt", std::ios::app) << "more"; }},
      {"rename", [&] { stdfs::rename(dir.path() / "new.txt", dir.path() / "renamed.txt"); }},
      {"permissions",
       [&] { stdfs::permissions(dir.path() / "old.txt", stdfs::perms::owner_read); }},
      {"make folder", [&] { stdfs::create_directory(dir.path() / "made"); }},
      {"remove", [&] { stdfs::remove(dir.path() / "renamed.txt"); }},
  };
  // Each case gets a fresh watcher, made after the earlier cases' changes, so only its own change
  // is counted. The watcher and counter go out of scope before the next case starts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeCounter counter;
    auto watcher = DirectoryWatcher::create(dir.path().string(), counter.callback());
    ASSERT_TRUE(watcher) << watcher.error().message();
    c.change();
    EXPECT_TRUE(counter.wait_for_at_least(1));
  }
}

TEST(DirectoryWatcher, IgnoresChangesBelowSubfolders) {
  TempDir dir;
  stdfs::create_directory(dir.path() / "sub");
  ChangeCounter counter;
  auto watcher = DirectoryWatcher::create(dir.path().string(), counter.callback());
  ASSERT_TRUE(watcher);
  write_file(dir.path() / "sub" / "deep.txt", "x");
  stdfs::create_directory(dir.path() / "marker");  // one event, after the ignored one
  ASSERT_TRUE(counter.wait_for_at_least(1));
  watcher->reset();
  // Exactly one: the marker folder. A second count would mean the write below sub was reported.
  EXPECT_EQ(counter.count(), 1);
}

TEST(DirectoryWatcher, WatchesAFileThroughItsFolder) {
  TempDir dir;
  write_file(dir.path() / "watched.txt", "x");
  ChangeCounter counter;
  // Passing a file's path watches its folder but reports only that name, so creating other.txt is
  // not counted.
  auto watcher =
      DirectoryWatcher::create((dir.path() / "watched.txt").string(), counter.callback());
  ASSERT_TRUE(watcher) << watcher.error().message();
  write_file(dir.path() / "other.txt", "x");
  std::ofstream(dir.path() / "watched.txt", std::ios::app) << "y";
  ASSERT_TRUE(counter.wait_for_at_least(1));
  watcher->reset();
  EXPECT_EQ(counter.count(), 1);  // one write of watched.txt; other.txt is not its business
}

TEST(DirectoryWatcher, FailsForWhatCannotBeWatched) {
  TempDir dir;
  struct Case {
    std::string path;
    std::errc error;
  };
  // A missing path and a path below a missing folder both give no_such_file_or_directory.
  // /dev/null exists but cannot be watched, and gives no_such_device.
  const Case cases[] = {
      {(dir.path() / "missing").string(), std::errc::no_such_file_or_directory},
      {(dir.path() / "missing" / "below").string(), std::errc::no_such_file_or_directory},
      {"/dev/null", std::errc::no_such_device},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // An empty callback is enough here, since create must fail before anything changes.
    auto watcher = DirectoryWatcher::create(c.path, [] {});
    ASSERT_FALSE(watcher);
    EXPECT_EQ(watcher.error(), c.error);
  }
}

TEST(DirectoryWatcher, NeverCallsBackAfterItIsDestroyed) {
  TempDir dir;
  ChangeCounter counter;
  auto watcher = DirectoryWatcher::create(dir.path().string(), counter.callback());
  ASSERT_TRUE(watcher);
  watcher->reset();
  // Twenty writes after reset; any callback reaching the counter would raise its count above zero.
  for (int index = 0; index < 20; ++index)
    write_file(dir.path() / ("f" + std::to_string(index)), "x");
  EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace olvane::platform
