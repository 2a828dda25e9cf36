/*
 * Shared helpers for the blocking executors: a pause and cancel poll, a count of the files and
 * bytes under the sources, saturating addition, and ProgressReporter. The reporter copies its
 * public counters, which the caller fills in, into the operation's record and sends it.
 * report_if_due serves data loops and emit(true) forces a report.
 */
#include "operations/progress_reporter.h"

#include <cmath>
#include <limits>
#include <thread>

#include "bridge/events.h"
#include "platform/directory_reader.h"
#include "platform/file_stat.h"

namespace olvane::operations {
namespace {

using namespace std::chrono_literals;

// Adds up the files below `posix_top`. Folders wait on a stack, so a tree of
// any depth costs no call depth.
void add_folder_totals(const std::string& posix_top, Totals& totals) {
  platform::ReadOptions options;
  options.unreadable = platform::UnreadableEntries::kKeep;
  // Depth first: the folder pushed last is read next.
  std::vector<std::string> folders{posix_top};
  while (!folders.empty()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    auto entries = platform::read_directory(folder, options);
    // A folder that cannot be read is skipped and adds no files.
    if (!entries) continue;
    for (const auto& entry : *entries) {
      if (entry.is_symlink) continue;
      if (entry.is_dir) {
        folders.push_back(folder + "/" + entry.name);
      } else {
        ++totals.files;
        // An entry without metadata still counts as a file but adds no bytes.
        if (entry.has_metadata) totals.bytes = saturating_add(totals.bytes, entry.stat.size);
      }
    }
  }
}

}  // namespace

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  // b is compared with the room left below the maximum, so a = max − 10 and b = 20 give max
  // instead of wrapping around to 9.
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

Result<void> control_check(const OperationControl& control) {
  while (control.paused.load() && !control.cancelled.load()) std::this_thread::sleep_for(60ms);
  if (control.cancelled.load()) return fail(kCancelledText);
  return {};
}

Totals compute_totals(const platform::PathMap& drives, const std::vector<std::string>& paths) {
  Totals totals{0, 0};
  for (const auto& path : paths) {
    const auto posix = drives.to_posix(path);
    if (!posix) continue;
    // Links are not followed, so a link given as a source is counted as itself and not as its
    // target.
    const auto itself = platform::stat_path(*posix, platform::FollowLinks::kNo);
    if (!itself) continue;
    if (itself->kind == platform::FileKind::kSymlink) {
      ++totals.files;
    } else if (itself->kind == platform::FileKind::kFile) {
      ++totals.files;
      totals.bytes = saturating_add(totals.bytes, itself->size);
    } else if (itself->kind == platform::FileKind::kDirectory) {
      add_folder_totals(*posix, totals);
    }
  }
  // Raised to 1 when nothing was counted, for example for an empty folder or for paths that do not
  // resolve, so files_total is never 0.
  if (totals.files == 0) totals.files = 1;
  return totals;
}

void emit_operation_progress(const bridge::AppHandle& app, const Operation& record) {
  json::Writer writer;
  write_operation(writer, record);
  app.emit(bridge::event_name::kOperationProgress, writer.take());
}

// last_report_ starts one second in the past, so the first unforced emit or report_if_due is due
// at once.
ProgressReporter::ProgressReporter(bridge::AppHandle app, std::shared_ptr<OperationList> operations,
                                   std::string id)
    : app_(app),
      operations_(std::move(operations)),
      id_(std::move(id)),
      start_(Clock::now()),
      last_report_(start_ - 1s) {}

void ProgressReporter::emit(bool force) {
  const auto now = Clock::now();
  if (!force) {
    // A due unforced call restarts the clock itself; a forced call leaves the clock alone.
    if (now - last_report_ < kInterval) return;
    last_report_ = now;
  }
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  // Elapsed time is floored at 50 ms so that an early report cannot divide by zero; for example, 1
  // MB after 10 ms counts as 1,000,000 / 0.05 = 20 MB/s.
  const double speed = static_cast<double>(bytes_done) / std::max(elapsed, 0.05);
  // A speed too large for uint64 is clamped to the maximum, because converting it would be out of
  // range.
  const std::uint64_t speed_bps = speed >= 18446744073709551615.0
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : static_cast<std::uint64_t>(speed);
  const std::uint64_t remaining = bytes_total > bytes_done ? bytes_total - bytes_done : 0;
  // ETA is the remaining bytes divided by the speed, or 0 when the speed is 0; for example, 30 MB
  // left at 10 MB/s gives 3 s.
  const double eta =
      speed_bps ? static_cast<double>(remaining) / static_cast<double>(speed_bps) : 0.0;
  std::optional<Operation> copy;
  {
    std::lock_guard lock(operations_->mutex);
    for (auto& record : operations_->value) {
      if (record.id != id_) continue;
      // Only a queued record moves to running; a paused or cancelled status set by a command is
      // kept while the counters update.
      if (record.status == OperationStatus::kQueued) record.status = OperationStatus::kRunning;
      record.bytes_done = bytes_done;
      record.bytes_total = bytes_total;
      record.files_done = files_done;
      record.files_total = files_total;
      record.current_file = current_file;
      record.speed_bps = speed_bps;
      record.eta_secs = eta;
      copy = record;
      break;
    }
  }
  if (copy) emit_operation_progress(app_, *copy);
}

void ProgressReporter::report_if_due() {
  // Applies the same due test as emit, then forces the report and restarts the clock after the
  // event is sent.
  if (Clock::now() - last_report_ < kInterval) return;
  emit(true);
  mark_reported();
}

}  // namespace olvane::operations
