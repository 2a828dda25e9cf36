// The pieces every executor of a queued operation shares: the control check
// that pause and cancel reach, the totals count of the sources, and the
// reporter that writes progress into the record and sends
// "operation-progress". All of it blocks: it runs on the operation's thread
// of the blocking pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "operations/operation_manager.h"
#include "platform/result.h"

namespace olvane::operations {

inline constexpr const char* kCancelledText = "Operación cancelada";

// While paused, sleeps 60 ms at a time; fails with "Operación cancelada" as
// soon as the operation is cancelled.
[[nodiscard]] Result<void> control_check(const OperationControl& control);

struct Totals {
  std::uint64_t bytes = 0;
  std::uint64_t files = 1;  // never fewer than 1
};

// Files and their bytes under `paths` (Windows paths): a file counts itself,
// a folder every file below it (links neither followed nor counted); links
// given as paths count as one file of no bytes. Unreadable entries add
// nothing. Sums saturate.
[[nodiscard]] Totals compute_totals(const platform::PathMap& drives,
                                    const std::vector<std::string>& paths);

[[nodiscard]] std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

// Sends the record's copy, taken under the list lock, after the lock is gone.
void emit_operation_progress(const bridge::AppHandle& app, const Operation& record);

class ProgressReporter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{80};

  ProgressReporter(bridge::AppHandle app, std::shared_ptr<OperationList> operations,
                   std::string id);

  // Updates the record (queued becomes running) and sends it; unforced, only
  // when 80 ms have passed since the last report, and then it restarts the
  // clock, so that a run of files without data (empty files) cannot send one
  // event per file.
  void emit(bool force);
  // The 80 ms rule of the data loops: reports when due and restarts the clock.
  void report_if_due();
  void mark_reported() { last_report_ = Clock::now(); }

  std::uint64_t bytes_done = 0;
  std::uint64_t bytes_total = 0;
  std::uint64_t files_done = 0;
  std::uint64_t files_total = 0;
  std::string current_file;

 private:
  bridge::AppHandle app_;
  std::shared_ptr<OperationList> operations_;
  std::string id_;
  Clock::time_point start_;
  Clock::time_point last_report_;
};

}  // namespace olvane::operations
