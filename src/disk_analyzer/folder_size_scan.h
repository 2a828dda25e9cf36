// Folder-size scans: the sizes of a folder's subfolders for the size column,
// streamed as one update per subfolder and a final update that closes the
// scan. Each subfolder is answered from the folder-size cache or walked with
// a 400 ms budget on the folder-scan pool; only complete walks are cached.
//
// `run_folder_size_scan` blocks until the scan ends (blocking pool); the
// writer is pure.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "disk_analyzer/disk_analyzer.h"
#include "disk_analyzer/folder_scan_pool.h"
#include "json/writer.h"
#include "platform/path_map.h"

namespace olvane::disk_analyzer {

inline constexpr std::chrono::milliseconds kSubfolderBudget{400};

struct FolderSizeUpdate {
  std::string scan_id;
  std::string root;  // as passed
  std::string path;  // the subfolder; "" in the final update
  std::uint64_t size = 0;
  std::uint64_t file_count = 0;
  std::uint64_t dir_count = 0;
  bool done = false;
};

void write_folder_size_update(json::Writer& writer, const FolderSizeUpdate& update);

using SendUpdate = std::function<void(const FolderSizeUpdate&)>;

// Registers a new scan in `active_scans` and returns its id (a version-4
// UUID) with its cancel flag.
struct ScanTicket {
  std::string scan_id;
  CancelFlag cancel;
};
[[nodiscard]] ScanTicket register_folder_size_scan(DiskAnalyzer& analyzer);

// Sets and forgets the flag of a registered scan; an unknown id does nothing.
void cancel_folder_size_scan(DiskAnalyzer& analyzer, const std::string& scan_id);

// Where the scan job gets the folder-scan pool (tests put a failing one).
using PoolSource = Result<FolderScanPool*> (*)();

// The scan job: lists `root` (a Windows path), measures its subfolders (not
// links, not mount points) two at a time, sends one update per subfolder
// unless the scan was cancelled, then always the final update (also when
// the pool cannot be built), and then removes the scan from `active_scans`.
void run_folder_size_scan(const platform::PathMap& drives, const std::string& root,
                          const ScanTicket& ticket, DiskAnalyzer analyzer, const SendUpdate& send,
                          PoolSource pool_source = &FolderScanPool::shared);

}  // namespace olvane::disk_analyzer
