/*
 * Exercises folder-size scans: a ticket is registered, then run_folder_size_scan sends one update
 * per direct subfolder of the root and a final done update with an empty path and zero totals,
 * after which the scan leaves the analyzer's active set. Subfolder totals are cached by path
 * regardless of letter case and reused until the subfolder's own modification time changes. A scan
 * cancelled before it runs, or one whose pool fails to start, still sends the final update. The
 * command checks collect the app's "folder-size-update" events through an event sink and cancel
 * both finished and unknown scan ids.
 */
#include "disk_analyzer/folder_size_scan.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "app/test_app.h"
#include "fs/temp_tree.h"

namespace olvane::disk_analyzer {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;
using testing::drives_for;
using testing::TempTree;

// Runs one scan job to its end on this thread and keeps what it sent.
std::vector<FolderSizeUpdate> scan(DiskAnalyzer& analyzer, const platform::PathMap& drives,
                                   const std::string& root, bool cancel_first = false,
                                   PoolSource pool = &FolderScanPool::shared) {
  const ScanTicket ticket = register_folder_size_scan(analyzer);
  // Cancelling right after registering, before the run, is what makes the run see a cancelled
  // scan.
  if (cancel_first) cancel_folder_size_scan(analyzer, ticket.scan_id);
  std::mutex mutex;
  std::vector<FolderSizeUpdate> sent;
  run_folder_size_scan(
      drives, root, ticket, analyzer,
      [&](const FolderSizeUpdate& update) {
        // Updates may come through the pool given in `pool`, so each push is locked.
        std::lock_guard lock(mutex);
        sent.push_back(update);
      },
      pool);
  // Every run, cancelled or failed, must remove its id from the active scans.
  EXPECT_FALSE(analyzer.active_scans->value.contains(ticket.scan_id));
  for (const FolderSizeUpdate& update : sent) EXPECT_EQ(update.scan_id, ticket.scan_id);
  return sent;
}

// Drops the final update; a later update for the same path replaces an earlier one.
std::map<std::string, FolderTotals> sizes_of(const std::vector<FolderSizeUpdate>& updates) {
  std::map<std::string, FolderTotals> sizes;
  for (const FolderSizeUpdate& update : updates)
    if (!update.done) sizes[update.path] = {update.size, update.file_count, update.dir_count};
  return sizes;
}

void expect_final(const std::vector<FolderSizeUpdate>& updates, const std::string& root) {
  ASSERT_FALSE(updates.empty());
  const FolderSizeUpdate& last = updates.back();
  EXPECT_TRUE(last.done);
  EXPECT_EQ(last.root, root);
  EXPECT_EQ(last.path, "");
  // The final update carries the root back but has no path and zero totals.
  EXPECT_EQ(last.size + last.file_count + last.dir_count, 0u);
  for (std::size_t i = 0; i + 1 < updates.size(); ++i) EXPECT_FALSE(updates[i].done);
}

TEST(FolderSizeScan, OneUpdatePerSubfolderThenTheFinalOne) {
  TempTree tree;
  tree.file("top.bin", "not a folder");
  tree.file("Photos/a.jpg", std::string(100, 'a'));
  tree.file("Photos/raw/b.cr2", std::string(50, 'b'));
  tree.file("Photos/Windows/c", std::string(7, 'c'));
  tree.folder("empty");
  stdfs::create_directory_symlink(tree.root() / "Photos", tree.root() / "link");
  DiskAnalyzer analyzer;
  const auto updates = scan(analyzer, drives_for(tree), "D:\\");
  expect_final(updates, "D:\\");
  // Photos is 100 + 50 bytes in 2 files with raw as its 1 folder; top.bin and the link get no
  // update.
  const std::map<std::string, FolderTotals> expected = {
      {"D:\\Photos", {150, 2, 1}},  // the system folder name is skipped under the deadline
      {"D:\\empty", {0, 0, 0}}};
  EXPECT_EQ(sizes_of(updates), expected);
}

TEST(FolderSizeScan, RootsWithoutSubfoldersSendOnlyTheFinalUpdate) {
  TempTree tree;
  tree.file("only-files/a", "x");
  DiskAnalyzer analyzer;
  // A missing folder, a folder with only files, and an unmapped drive letter all have no
  // subfolders to report.
  for (const std::string root : {"D:\\missing", "D:\\only-files", "Q:\\"}) {
    SCOPED_TRACE(root);
    const auto updates = scan(analyzer, drives_for(tree), root);
    ASSERT_EQ(updates.size(), 1u);
    expect_final(updates, root);
  }
}

TEST(FolderSizeScan, CachedUntilTheSubfolderItselfChanges) {
  TempTree tree;
  tree.file("sub/a", std::string(10, 'a'));
  tree.file("sub/deep/b", std::string(5, 'b'));
  // A fixed time on sub lets a later change to sub itself be told apart.
  TempTree::set_mtime(tree.root() / "sub", 1'700'000'000);
  const auto drives = drives_for(tree);
  DiskAnalyzer analyzer;
  EXPECT_EQ(sizes_of(scan(analyzer, drives, "D:\\"))["D:\\sub"].size, 15u);

  // A change below the subfolder leaves its own time alone: the cache answers,
  // also for the same path in other letter case.
  tree.file("sub/deep/c", std::string(1000, 'c'));
  // The 1000-byte file sits in sub/deep, so sub's own time is unchanged and the cached 15 comes
  // back.
  EXPECT_EQ(sizes_of(scan(analyzer, drives, "D:\\"))["D:\\sub"].size, 15u);
  // A lower-case root hits the same cache entry, and the update path keeps the caller's case.
  EXPECT_EQ(sizes_of(scan(analyzer, drives, "d:\\"))["d:\\sub"].size, 15u);

  // A file added directly to the subfolder changes its time: walked again.
  tree.file("sub/e", std::string(1, 'e'));
  // Adding e directly to sub changes its time, so the walk reruns: 10 + 5 + 1000 + 1 = 1016.
  EXPECT_EQ(sizes_of(scan(analyzer, drives, "D:\\"))["D:\\sub"].size, 1016u);
}

TEST(FolderSizeScan, ACancelledScanSendsOnlyTheFinalUpdateAndCachesNothing) {
  TempTree tree;
  tree.file("a/x", "1");
  tree.file("b/y", "22");
  DiskAnalyzer analyzer;
  const auto updates = scan(analyzer, drives_for(tree), "D:\\", true);
  ASSERT_EQ(updates.size(), 1u);
  expect_final(updates, "D:\\");
  // A cancelled scan stores nothing in the folder size cache.
  EXPECT_EQ(analyzer.folder_size_cache->value.size(), 0u);
}

// A pool source whose start always fails with an error text.
Result<FolderScanPool*> failing_pool() {
  return fail("error creando pool de escaneo de carpetas: Resource temporarily unavailable");
}

TEST(FolderSizeScan, APoolThatCannotStartStillClosesTheScan) {
  TempTree tree;
  tree.file("a/x", "1");
  DiskAnalyzer analyzer;
  const auto updates = scan(analyzer, drives_for(tree), "D:\\", false, &failing_pool);
  ASSERT_EQ(updates.size(), 1u);
  expect_final(updates, "D:\\");
}

// The payloads of the "folder-size-update" events the app sends.
// The sink shares the record: the app may deliver an update after the log
// is gone.
class UpdateLog {
 public:
  explicit UpdateLog(bridge::EventHub& events) {
    events.add_sink([record = record_](const bridge::Event& event) {
      // Other events share the hub and are ignored.
      if (event.name != bridge::event_name::kFolderSizeUpdate) return;
      std::lock_guard lock(record->mutex);
      record->payloads.push_back(nlohmann::ordered_json::parse(event.payload));
      record->arrived.notify_all();
    });
  }
  // Waits for the final update of `scan_id` and returns that scan's updates.
  std::vector<nlohmann::ordered_json> until_done(const std::string& scan_id) {
    std::unique_lock lock(record_->mutex);
    std::vector<nlohmann::ordered_json> mine;
    // The predicate rebuilds `mine` on each wake; after 10 seconds without a done update it
    // returns what it has, and the caller's size check fails.
    record_->arrived.wait_for(lock, 10s, [&] {
      mine.clear();
      for (const auto& payload : record_->payloads)
        if (payload["scan_id"] == scan_id) mine.push_back(payload);
      return !mine.empty() && mine.back()["done"] == true;
    });
    return mine;
  }

 private:
  struct Record {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<nlohmann::ordered_json> payloads;
  };
  std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

TEST(FolderSizeScan, CommandsStartAndCancelScans) {
  TempTree tree;
  tree.file("a/x", "123");
  testing::TestApp app(std::nullopt, drives_for(tree));
  UpdateLog log(app.app().events());
  const auto started = app.call("calculate_folder_sizes", R"({"root":"D:\\"})");
  ASSERT_TRUE(started && started->ok);
  // The command's reply body is the new scan id as a JSON string.
  const std::string scan_id = nlohmann::json::parse(started->body);
  EXPECT_EQ(scan_id.size(), 36u);
  const auto updates = log.until_done(scan_id);
  // One update for folder a (3 bytes, 1 file), then the final one.
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(updates[0].dump(), R"({"scan_id":")" + scan_id +
                                   R"(","root":"D:\\","path":"D:\\a","size":3,"file_count":1,)"
                                   R"("dir_count":0,"done":false})");
  EXPECT_EQ(updates[1]["done"], true);
  // Cancelling a finished scan or an id that never existed both reply ok with null.
  const std::string ids[] = {scan_id, "not-a-scan"};
  for (const std::string& id : ids) {
    const auto cancelled = app.call("cancel_folder_size_scan", R"({"scanId":")" + id + R"("})");
    ASSERT_TRUE(cancelled && cancelled->ok);
    EXPECT_EQ(cancelled->body, "null");
  }
}

}  // namespace
}  // namespace olvane::disk_analyzer
