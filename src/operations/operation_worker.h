// run_operation: the task that runs one queued operation when its turn
// comes. It waits for the run permit, waits while the operation is paused,
// hands execute_operation to the blocking pool, writes the final status and
// sends the final "operation-progress" before it gives the permit back.
#pragma once

#include <memory>

#include "bridge/app_handle.h"
#include "operations/operation_executor.h"
#include "runtime/runtime.h"

namespace olvane::operations {

runtime::Task<void> run_operation(bridge::AppHandle app, OperationJob job,
                                  std::shared_ptr<OperationList> operations,
                                  std::shared_ptr<runtime::AsyncSemaphore> run_permit,
                                  std::shared_ptr<OperationControl> control);

}  // namespace olvane::operations
