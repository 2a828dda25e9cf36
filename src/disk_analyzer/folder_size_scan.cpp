/*
 * Answers a folder-size scan: the root's subfolders are listed, one measuring task per subfolder
 * is queued on the scan pool, and the caller waits on a counter until every task has finished.
 * Each task looks up the cache by lower-cased path and modification time, walks the folder on a
 * miss and sends one update unless the scan's cancel flag is set. The final update and the removal
 * of the scan id from `active_scans` always come last. Copies of `DiskAnalyzer` share its cache
 * and map because both are held through shared pointers.
 */
#include "disk_analyzer/folder_size_scan.h"

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <optional>
#include <vector>

#include "disk_analyzer/dir_size.h"
#include "disk_analyzer/folder_scan_pool.h"
#include "platform/directory_reader.h"
#include "platform/file_stat.h"
#include "platform/folder_reader.h"
#include "platform/random.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::disk_analyzer {
namespace {

struct Subfolder {
  std::string path;   // Windows form, as listed
  std::string posix;  // where it is walked
};

// An unmappable or unreadable root gives an empty list, so the scan then sends only its final
// update.
std::vector<Subfolder> list_subfolders(const platform::PathMap& drives, const std::string& root) {
  std::vector<Subfolder> subfolders;
  const auto posix = drives.to_posix(root);
  if (!posix) return subfolders;
  auto reader = platform::FolderReader::open(*posix);
  if (!reader) return subfolders;
  platform::FolderItem item;
  while (reader->next(item)) {
    if (item.kind != platform::ItemKind::kFolder) continue;
    std::string child = *posix;
    // Avoids a doubled slash when the POSIX root already ends in one: "/mnt/c/" plus "Users" gives
    // "/mnt/c/Users".
    if (child.back() != '/') child.push_back('/');
    child.append(item.name);
    subfolders.push_back(
        {winpath::join(root, platform::windows_name(item.name)), std::move(child)});
  }
  return subfolders;
}

FolderSizeKey cache_key(const Subfolder& subfolder) {
  const auto stat = platform::stat_path(subfolder.posix, platform::FollowLinks::kYes);
  // A failed stat or a non-positive time gives 0. Because the time is part of the key, a folder
  // whose own time changed misses the cache instead of returning stale totals.
  const std::int64_t modified = stat && stat->modified_ms > 0 ? stat->modified_ms : 0;
  return {platform::to_lower_full(subfolder.path), modified};
}

std::optional<FolderTotals> cached_totals(const DiskAnalyzer& analyzer, const FolderSizeKey& key) {
  std::lock_guard lock(analyzer.folder_size_cache->mutex);
  return analyzer.folder_size_cache->value.get(key);
}

void remember_totals(const DiskAnalyzer& analyzer, FolderSizeKey key, const FolderTotals& totals) {
  std::lock_guard lock(analyzer.folder_size_cache->mutex);
  analyzer.folder_size_cache->value.put(std::move(key), totals);
}

void unregister(const DiskAnalyzer& analyzer, const std::string& scan_id) {
  std::lock_guard lock(analyzer.active_scans->mutex);
  analyzer.active_scans->value.erase(scan_id);
}

// Measures one subfolder and sends its update unless the scan was cancelled.
void measure(const Subfolder& subfolder, const std::string& root, const ScanTicket& ticket,
             const DiskAnalyzer& analyzer, const SendUpdate& send) {
  const std::atomic<bool>& cancel = *ticket.cancel;
  // Skips even the stat and cache lookup for tasks still queued when the scan is cancelled.
  if (cancel.load()) return;
  FolderSizeKey key = cache_key(subfolder);
  std::optional<FolderTotals> totals = cached_totals(analyzer, key);
  if (!totals) {
    const DirTotals walked = dir_size_recursive(
        subfolder.posix, cancel, std::chrono::steady_clock::now() + kSubfolderBudget);
    totals = FolderTotals{walked.size, walked.file_count, walked.dir_count};
    // Partial walks, whether out of budget or cancelled, are sent but never cached, so a later
    // scan walks them again.
    if (walked.complete && !cancel.load()) remember_totals(analyzer, std::move(key), *totals);
  }
  // Checked again because cancelling during the walk leaves partial totals, which are then not
  // sent.
  if (cancel.load()) return;
  send({ticket.scan_id, root, subfolder.path, totals->size, totals->file_count, totals->dir_count,
        false});
}

// Sends through `send`, absorbing its failures: an update that cannot be
// delivered is dropped.
void send_quietly(const SendUpdate& send, const FolderSizeUpdate& update) {
  try {
    send(update);
  } catch (const std::exception& error) {
    std::cerr << "folder-size-update not sent: " << error.what() << "\n";
  }
}

}  // namespace

void write_folder_size_update(json::Writer& writer, const FolderSizeUpdate& update) {
  writer.begin_object();
  writer.key("scan_id").string(update.scan_id);
  writer.key("root").string(update.root);
  writer.key("path").string(update.path);
  writer.key("size").u64(update.size);
  writer.key("file_count").u64(update.file_count);
  writer.key("dir_count").u64(update.dir_count);
  writer.key("done").boolean(update.done);
  writer.end_object();
}

// The flag is shared between the ticket and the map, so either side can see it set.
ScanTicket register_folder_size_scan(DiskAnalyzer& analyzer) {
  ScanTicket ticket{platform::uuid_v4(), std::make_shared<std::atomic<bool>>(false)};
  std::lock_guard lock(analyzer.active_scans->mutex);
  analyzer.active_scans->value.emplace(ticket.scan_id, ticket.cancel);
  return ticket;
}

void cancel_folder_size_scan(DiskAnalyzer& analyzer, const std::string& scan_id) {
  std::lock_guard lock(analyzer.active_scans->mutex);
  const auto found = analyzer.active_scans->value.find(scan_id);
  if (found == analyzer.active_scans->value.end()) return;
  // Sets the flag before erasing the entry; the running scan keeps the flag alive through its own
  // ticket.
  found->second->store(true);
  analyzer.active_scans->value.erase(found);
}

void run_folder_size_scan(const platform::PathMap& drives, const std::string& root,
                          const ScanTicket& ticket, DiskAnalyzer analyzer, const SendUpdate& send,
                          PoolSource pool_source) {
  const std::vector<Subfolder> subfolders = list_subfolders(drives, root);
  // Every update, the final one included, goes through `send_quietly`, so a failing sender cannot
  // stop the scan.
  const SendUpdate quiet = [&send](const FolderSizeUpdate& update) { send_quietly(send, update); };
  if (!subfolders.empty()) {
    auto pool = pool_source();
    if (!pool) {
      // Without the pool no subfolder is measured, but the pane still gets
      // the final update it waits for.
      std::cerr << pool.error().text << "\n";
    } else {
      // These live on this stack and the tasks capture them by reference, so the wait below must
      // not return before every task has decremented `remaining`.
      std::mutex mutex;
      std::condition_variable all_done;
      std::size_t remaining = subfolders.size();
      for (const Subfolder& subfolder : subfolders) {
        (*pool)->submit([&] {
          try {
            measure(subfolder, root, ticket, analyzer, quiet);
          } catch (const std::exception& error) {
            std::cerr << "folder size of a subfolder failed: " << error.what() << "\n";
          }
          std::lock_guard lock(mutex);
          // The decrement comes after the try/catch, so the count still reaches zero when
          // measuring throws a `std::exception`.
          if (--remaining == 0) all_done.notify_one();
        });
      }
      std::unique_lock lock(mutex);
      all_done.wait(lock, [&] { return remaining == 0; });
    }
  }
  // Path "" and zero sizes mark the end; it is sent even with no subfolders or no pool.
  quiet({ticket.scan_id, root, "", 0, 0, 0, true});
  // After a cancel the id is already gone, and this erase then does nothing.
  unregister(analyzer, ticket.scan_id);
}

}  // namespace olvane::disk_analyzer
