// execute_operation: the blocking work behind one queued operation, chosen by
// its kind. The worker runs it on the blocking pool, holding the run permit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "operations/operation_manager.h"
#include "platform/result.h"

namespace olvane::operations {

struct OperationJob {
  std::string id;
  OperationKind kind = OperationKind::kCopy;
  std::vector<std::string> sources;
  std::string destination;
  ConflictStrategy strategy = ConflictStrategy::kRename;
};

// Succeeds, or fails with the text the record's `error` will show.
[[nodiscard]] Result<void> execute_operation(const bridge::AppHandle& app, const OperationJob& job,
                                             const std::shared_ptr<OperationList>& operations,
                                             const OperationControl& control);

}  // namespace olvane::operations
