/*
 * Picks the blocking routine for a job by its kind: copy and move, zip compression, zip extraction
 * or deletion. Each gets the drive map from the app handle, and every kind except delete also gets
 * a reporter that writes into the job's record.
 */
#include "operations/operation_executor.h"

#include "operations/copy_move.h"
#include "operations/deletion.h"
#include "operations/zip_archive.h"

namespace olvane::operations {

Result<void> execute_operation(const bridge::AppHandle& app, const OperationJob& job,
                               const std::shared_ptr<OperationList>& operations,
                               const OperationControl& control) {
  // Delete returns before any reporter exists, and this call is given neither the control nor a
  // reporter.
  if (job.kind == OperationKind::kDelete)
    return delete_entries_blocking(app.drives(), job.sources, false);
  ProgressReporter reporter(app, operations, job.id);
  switch (job.kind) {
    case OperationKind::kCopy:
    case OperationKind::kMove: {
      CopyContext context{app.drives(), control, reporter, job.strategy};
      return copy_or_move(context, job.sources, job.destination, job.kind == OperationKind::kMove);
    }
    case OperationKind::kCompressZip:
      return compress_zip(app.drives(), job.sources, job.destination, control, reporter);
    case OperationKind::kExtractZip:
      // front() needs at least one source, which enqueue_operation guarantees by refusing an empty
      // list; only that first source is extracted.
      return extract_zip(app.drives(), job.sources.front(), job.destination, control, reporter);
    case OperationKind::kDelete:
      break;
  }
  return {};
}

}  // namespace olvane::operations
