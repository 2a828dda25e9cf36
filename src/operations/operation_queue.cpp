/*
 * Keeps the queue's records and their per-operation controls in step, and starts one worker per
 * enqueued operation. enqueue_operation puts the record at the front of the list and the control
 * under its id, then spawns run_operation on the worker strand. Pause, resume and cancel first set
 * the control's flags and wake its waiters, then change the record's status through
 * update_and_emit. stop_all_operations touches only the controls, and clear_finished_operations
 * removes finished records together with their controls, taking the list lock before the control
 * lock.
 */
#include "operations/operation_queue.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <functional>
#include <iostream>

#include "operations/operation_worker.h"
#include "operations/progress_reporter.h"
#include "platform/random.h"

namespace olvane::operations {
namespace {

// Hands back the shared control so its flags can be set after the map lock is gone; null for an
// unknown or already cleared id.
std::shared_ptr<OperationControl> control_of(const OperationManager& ops, const std::string& id) {
  std::lock_guard lock(ops.controls->mutex);
  const auto found = ops.controls->value.find(id);
  return found == ops.controls->value.end() ? nullptr : found->second;
}

// Applies `change` to the record with `id` under the list lock and sends the
// copy once the lock is released.
void update_and_emit(const OperationManager& ops, const bridge::AppHandle& app,
                     const std::string& id, const std::function<void(Operation&)>& change) {
  // Stays empty when no record has the id, and then no event is sent.
  std::optional<Operation> copy;
  {
    std::lock_guard lock(ops.operations->mutex);
    for (auto& record : ops.operations->value) {
      if (record.id != id) continue;
      change(record);
      copy = record;
      break;
    }
  }
  if (copy) emit_operation_progress(app, *copy);
}

}  // namespace

Result<Operation> enqueue_operation(const OperationManager& ops, const bridge::AppHandle& app,
                                    OperationKind kind, std::vector<std::string> sources,
                                    std::string destination, ConflictStrategy strategy) {
  if (sources.empty()) return fail("No hay archivos seleccionados");
  Operation record;
  record.id = platform::uuid_v4();
  record.kind = kind;
  record.sources = std::move(sources);
  record.destination = std::move(destination);
  // A starting count of one per source; every later report from the progress reporter replaces it.
  record.files_total = record.sources.size();
  record.conflict_strategy = strategy;
  auto control = std::make_shared<OperationControl>();
  {
    std::lock_guard list_lock(ops.operations->mutex);
    // Inserting at the front keeps the list newest first. The control lock is taken while the list
    // lock is held, which is the order the manager requires.
    ops.operations->value.insert(ops.operations->value.begin(), record);
    std::lock_guard control_lock(ops.controls->mutex);
    ops.controls->value[record.id] = control;
  }
  // The job takes its fields from the local record, which is still intact because it was copied
  // into the list and is returned by value.
  OperationJob job{record.id, kind, record.sources, record.destination, strategy};
  // Spawning on the strand lines workers up for the permit in enqueue order; the completion
  // handler only logs a worker that ended with an exception.
  boost::asio::co_spawn(
      ops.worker_start,
      run_operation(app, std::move(job), ops.operations, ops.run_permit, std::move(control)),
      [](std::exception_ptr failure) {
        if (failure) std::cerr << "olvane: operation worker ended abnormally\n";
      });
  return record;
}

void pause_operation(const OperationManager& ops, const bridge::AppHandle& app,
                     const std::string& id) {
  // The flag is set even when the record is not running: a queued record stays queued, and its
  // worker waits after taking the permit until it is resumed or cancelled.
  if (auto control = control_of(ops, id)) control->paused = true;
  update_and_emit(ops, app, id, [](Operation& record) {
    if (record.status != OperationStatus::kRunning) return;
    record.status = OperationStatus::kPaused;
    record.speed_bps = 0;
  });
}

void resume_operation(const OperationManager& ops, const bridge::AppHandle& app,
                      const std::string& id) {
  if (auto control = control_of(ops, id)) {
    // The flag is cleared before notify_all, so a woken wait_while sees false and returns;
    // control_check, which sleeps instead of waiting, sees it on its next poll.
    control->paused = false;
    control->notifier.notify_all();
  }
  update_and_emit(ops, app, id, [](Operation& record) {
    if (record.status == OperationStatus::kPaused) record.status = OperationStatus::kRunning;
  });
}

void cancel_operation(const OperationManager& ops, const bridge::AppHandle& app,
                      const std::string& id) {
  if (auto control = control_of(ops, id)) {
    control->cancelled = true;
    // Clearing paused as well ends both pause loops, so the worker reaches its cancelled check
    // straight away.
    control->paused = false;
    control->notifier.notify_all();
  }
  update_and_emit(ops, app, id, [](Operation& record) {
    // A finished record keeps its status, so cancelling a completed or failed operation only sets
    // the flag.
    if (is_finished(record.status)) return;
    record.status = OperationStatus::kCancelled;
    record.speed_bps = 0;
  });
}

void stop_all_operations(const OperationManager& ops) {
  // Only the control map is locked; the records are not touched and no events are sent.
  std::lock_guard lock(ops.controls->mutex);
  for (const auto& [id, control] : ops.controls->value) {
    control->cancelled = true;
    control->paused = false;
    control->notifier.notify_all();
  }
}

void clear_finished_operations(const OperationManager& ops) {
  std::lock_guard list_lock(ops.operations->mutex);
  std::lock_guard control_lock(ops.controls->mutex);
  auto& records = ops.operations->value;
  // Controls are erased first, while the finished records are still in the list to supply their
  // ids.
  for (const auto& record : records)
    if (is_finished(record.status)) ops.controls->value.erase(record.id);
  std::erase_if(records, [](const Operation& record) { return is_finished(record.status); });
}

std::vector<Operation> list_operations(const OperationManager& ops) {
  std::lock_guard lock(ops.operations->mutex);
  // Returns a copy, so callers read the records without holding the lock.
  return ops.operations->value;
}

}  // namespace olvane::operations
