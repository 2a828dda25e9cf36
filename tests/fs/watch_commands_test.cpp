// watch_directory / unwatch_directory through the command bridge, on real
// folders with real inotify.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "app/test_app.h"
#include "fs/watcher_manager.h"
#include "platform/temp_dir.h"

namespace olvane::fs {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using olvane::testing::TempDir;
using olvane::testing::TestApp;
using olvane::testing::write_file;

// The payloads of the "fs-changed" events the app sends. The sink shares the
// record, so an event the app still delivers while the test ends finds it.
class FsChangedLog {
 public:
  // Only fs-changed events are kept; each is appended and waiters are woken under the record's
  // mutex.
  explicit FsChangedLog(bridge::EventHub& events) {
    events.add_sink([record = record_](const bridge::Event& event) {
      if (event.name != bridge::event_name::kFsChanged) return;
      std::lock_guard lock(record->mutex);
      record->payloads.push_back(event.payload);
      record->arrived.notify_all();
    });
  }
  // The predicate is checked under the lock; the call returns false if `count` payloads have not
  // arrived when the deadline passes.
  bool wait_for_at_least(std::size_t count, std::chrono::milliseconds deadline = 5s) {
    std::unique_lock lock(record_->mutex);
    return record_->arrived.wait_for(lock, deadline,
                                     [&] { return record_->payloads.size() >= count; });
  }
  // A pane may hear one change more than once: waits for `count` different
  // payloads.
  bool wait_for_distinct(std::size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(record_->mutex);
    return record_->arrived.wait_for(lock, deadline, [&] {
      // Duplicates are dropped by building a set on each wake, so repeated events for one pane do
      // not count twice.
      return std::set<std::string>(record_->payloads.begin(), record_->payloads.end()).size() >=
             count;
    });
  }
  std::vector<std::string> payloads() {
    std::lock_guard lock(record_->mutex);
    // Returns a copy taken under the lock, so later events cannot change it while the test reads
    // it.
    return record_->payloads;
  }

 private:
  struct Record {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> payloads;
  };
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

class WatchCommands : public ::testing::Test {
 protected:
  // root_ is declared before app_ and log_ after it, so the folder exists when mapped to D: and
  // the app's event hub exists when the log attaches.
  WatchCommands()
      : app_(std::nullopt, platform::PathMap::from_drives_text("D:=" + root_.path().string())) {}

  std::string watch(const std::string& pane, const std::string& path) {
    // The pane id is spliced in as is, while the path goes through quoted so its backslashes are
    // escaped.
    const std::string args = R"({"paneId":")" + pane + R"(","path":)" + quoted(path) + "}";
    const auto reply = app_.call("watch_directory", args);
    // A successful watch answers the JSON text "null"; failures get an "error: " prefix so one
    // string comparison covers both.
    return reply->ok ? reply->body : "error: " + reply->body;
  }
  bool is_watching(const std::string& pane) {
    return app_.app().states().find<WatcherManager>()->is_watching(pane);
  }
  static std::string quoted(const std::string& text) {
    json::Writer writer;
    writer.string(text);
    return writer.take();
  }

  TempDir root_;
  TestApp app_;
  FsChangedLog log_{app_.app().events()};
};

// Fifty quick writes must give exactly two events, a leading and a trailing one; waiting 700 ms
// shows no third event.
TEST_F(WatchCommands, ABurstOfChangesGivesALeadingAndATrailingEvent) {
  ASSERT_EQ(watch("left", "D:\\"), "null");
  for (int index = 0; index < 50; ++index)
    write_file(root_ / ("file" + std::to_string(index) + ".txt"), "x");
  ASSERT_TRUE(log_.wait_for_at_least(2));
  EXPECT_FALSE(log_.wait_for_at_least(3, 700ms));
  for (const auto& payload : log_.payloads())
    EXPECT_EQ(payload, R"({"pane_id":"left","path":"D:\\"})");
}

TEST_F(WatchCommands, ThePayloadCarriesThePathAsGiven) {
  stdfs::create_directory(root_ / "Fotos");
  // The dotted path and trailing separator are not normalized; the event must carry exactly this
  // text.
  const std::string as_given = "D:\\Fotos\\..\\Fotos\\";
  ASSERT_EQ(watch("left", as_given), "null");
  write_file(root_.path() / "Fotos" / "a.jpg", "x");
  ASSERT_TRUE(log_.wait_for_at_least(1));
  EXPECT_EQ(log_.payloads()[0], R"({"pane_id":"left","path":"D:\\Fotos\\..\\Fotos\\"})");
}

TEST_F(WatchCommands, EachPaneGetsItsOwnEvents) {
  ASSERT_EQ(watch("left", "D:\\"), "null");
  ASSERT_EQ(watch("right", "D:\\"), "null");
  // A second watch for the same pane replaces the first, so the folder change gives one event per
  // pane. The sort removes the order in which the two panes are notified.
  ASSERT_EQ(watch("right", "D:\\"), "null");  // replaced, not doubled
  stdfs::create_directory(root_ / "new");
  ASSERT_TRUE(log_.wait_for_at_least(2));
  EXPECT_FALSE(log_.wait_for_at_least(3, 400ms));
  auto payloads = log_.payloads();
  std::sort(payloads.begin(), payloads.end());
  EXPECT_EQ(payloads, (std::vector<std::string>{R"({"pane_id":"left","path":"D:\\"})",
                                                R"({"pane_id":"right","path":"D:\\"})"}));
}

// The inotify instances the process holds.
int inotify_instances() {
  // Counts open descriptors whose link target names an inotify instance.
  int count = 0;
  for (const auto& entry : stdfs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (stdfs::read_symlink(entry.path(), ignored) == "anon_inode:inotify") ++count;
  }
  return count;
}

TEST_F(WatchCommands, ManyPanesWatchManyFolders) {
  // Beyond the 128 inotify instances the kernel allows a user by default.
  constexpr int kPanes = 200;
  const int before = inotify_instances();
  for (int index = 0; index < kPanes; ++index) {
    const std::string name = "folder" + std::to_string(index);
    stdfs::create_directory(root_.path() / name);
    ASSERT_EQ(watch("pane" + std::to_string(index), "D:\\" + name), "null") << name;
  }
  // All 200 watches may add at most one inotify instance to the process.
  EXPECT_LE(inotify_instances(), before + 1);
  for (int index = 0; index < kPanes; ++index)
    write_file(root_.path() / ("folder" + std::to_string(index)) / "new.txt", "x");
  // Each pane must report its own folder; 20 s allows time for 200 distinct events.
  ASSERT_TRUE(log_.wait_for_distinct(kPanes, 20s));
  std::set<std::string> payloads;
  for (const auto& payload : log_.payloads()) payloads.insert(payload);
  for (int index = 0; index < kPanes; ++index) {
    const std::string number = std::to_string(index);
    EXPECT_TRUE(payloads.contains(R"({"pane_id":"pane)" + number + R"(","path":"D:\\folder)" +
                                  number + R"("})"))
        << number;
  }
  for (int index = 0; index < kPanes; ++index)
    app_.call("unwatch_directory", R"({"paneId":"pane)" + std::to_string(index) + R"("})");
  // Unwatching every pane must release the added instance.
  EXPECT_EQ(inotify_instances(), before);
}

TEST_F(WatchCommands, VirtualLocationsOnlyDropThePanesWatcher) {
  // Upper case and a leading space still count as a virtual location. Watching one answers null
  // and removes the pane's existing watcher without adding a new one.
  const std::string cases[] = {"OLVANE://HOME",       "olvane://home", " gdrive://root",
                               "onedrive://01ABCDEF", "mirtal://all",  "tag://red"};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    ASSERT_EQ(watch("left", "D:\\"), "null");
    ASSERT_TRUE(is_watching("left"));
    EXPECT_EQ(watch("left", path), "null");
    EXPECT_FALSE(is_watching("left"));
  }
}

TEST_F(WatchCommands, AFailedWatchLeavesThePaneWithoutAWatcher) {
  write_file(root_ / "file.txt", "x");
  // A missing path, a path below a file, an unmapped letter and a relative path all fail with the
  // same error and clear the pane's earlier watcher.
  const std::string cases[] = {"D:\\missing", "D:\\file.txt\\below", "Q:\\unmapped", "relative"};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    ASSERT_EQ(watch("left", "D:\\"), "null");
    EXPECT_EQ(watch("left", path), "error: Input watch path is neither a file nor a directory.");
    EXPECT_FALSE(is_watching("left"));
  }
}

TEST_F(WatchCommands, AFileIsWatchedThroughItsFolder) {
  write_file(root_ / "watched.txt", "x");
  ASSERT_EQ(watch("left", "D:\\watched.txt"), "null");
  write_file(root_ / "other.txt", "x");
  // The event payload names the watched file, not its folder.
  write_file(root_ / "watched.txt", "changed");
  ASSERT_TRUE(log_.wait_for_at_least(1));
  EXPECT_EQ(log_.payloads()[0], R"({"pane_id":"left","path":"D:\\watched.txt"})");
}

TEST_F(WatchCommands, UnwatchStopsEventsAndNeedsNoWatcher) {
  // Unwatching a pane that has no watcher still answers null.
  EXPECT_EQ(app_.call("unwatch_directory", R"({"paneId":"right"})")->body, "null");
  ASSERT_EQ(watch("left", "D:\\"), "null");
  EXPECT_EQ(app_.call("unwatch_directory", R"({"paneId":"left"})")->body, "null");
  EXPECT_FALSE(is_watching("left"));
  write_file(root_ / "after.txt", "x");
  // After the unwatch a new file gives no event within 400 ms.
  EXPECT_FALSE(log_.wait_for_at_least(1, 400ms));
}

}  // namespace
}  // namespace olvane::fs
