/*
 * Runs one queued operation from its turn in the queue to its final record. run_operation takes
 * the run permit, waits while the operation is paused, and returns early if it was cancelled. It
 * then runs execute_operation on the long-job lane of the blocking pool and writes the final
 * status under the list lock before sending it. execution_of builds the callable, which holds
 * copies of the app handle, the job, the list handle and the control while the pool runs it.
 */
#include "operations/operation_worker.h"

#include <exception>
#include <functional>
#include <optional>

#include "operations/progress_reporter.h"

namespace olvane::operations {
namespace {

// Built outside the coroutine: a lambda inside it that copies the
// coroutine's parameters is miscompiled by g++ 12.
std::function<Result<void>()> execution_of(const bridge::AppHandle& app, const OperationJob& job,
                                           const std::shared_ptr<OperationList>& operations,
                                           const std::shared_ptr<OperationControl>& control) {
  return
      [app, job, operations, control] { return execute_operation(app, job, operations, *control); };
}

}  // namespace

runtime::Task<void> run_operation(bridge::AppHandle app, OperationJob job,
                                  std::shared_ptr<OperationList> operations,
                                  std::shared_ptr<runtime::AsyncSemaphore> run_permit,
                                  std::shared_ptr<OperationControl> control) {
  // The permit is held until the end, so only one operation executes at a time and later workers
  // wait here.
  auto permit = co_await run_permit->acquire();
  co_await control->notifier.wait_while(
      [&] { return control->paused.load() && !control->cancelled.load(); });
  // The cancel command has already marked the record and sent it.
  if (control->cancelled.load()) co_return;

  std::optional<std::string> abnormal;
  Result<void> outcome;
  try {
    auto execution = execution_of(app, job, operations, control);
    // Any exception that reaches this await is caught below and turned into an error status
    // instead of ending the task.
    outcome = co_await runtime::run_blocking(std::move(execution), runtime::Lane::kLongJob);
  } catch (const std::exception& failure) {
    abnormal = std::string("La operación terminó de forma anormal: ") + failure.what();
  } catch (...) {
    abnormal = "La operación terminó de forma anormal";
  }

  // The branch order sets the precedence: an exception wins, then cancellation, then the
  // executor's result. A run cut short with the cancelled text therefore ends as cancelled with no
  // error text.
  const bool cancelled = control->cancelled.load();
  OperationStatus status = OperationStatus::kCompleted;
  std::optional<std::string> error;
  if (abnormal) {
    status = OperationStatus::kError;
    error = abnormal;
  } else if (cancelled) {
    status = OperationStatus::kCancelled;
  } else if (!outcome) {
    status = OperationStatus::kError;
    error = outcome.error().text;
  }
  std::optional<Operation> copy;
  {
    std::lock_guard lock(operations->mutex);
    for (auto& record : operations->value) {
      if (record.id != job.id) continue;
      record.status = status;
      record.error = error;
      record.speed_bps = 0;
      record.eta_secs = 0.0;
      // A completed run of known size shows all its bytes even if the last report came before the
      // final ones; with bytes_total at 0, bytes_done stays as it was last reported.
      if (status == OperationStatus::kCompleted && record.bytes_total != 0)
        record.bytes_done = record.bytes_total;
      copy = record;
      break;
    }
  }
  if (copy) emit_operation_progress(app, *copy);
  // The permit goes back only after the final event, so the next operation cannot start before
  // this one's last report.
  permit.release();
}

}  // namespace olvane::operations
