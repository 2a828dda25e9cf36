// OperationManager: the queue of long file operations. Its parts are shared
// with the MCP server. Where the operation list and the control map are both
// held, the list is taken first.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/async_semaphore.h"
#include "runtime/guarded.h"

namespace olvane::operations {

struct Operation;
struct OperationControl;
struct RenameBatch;

struct OperationManager {
  explicit OperationManager(const boost::asio::any_io_executor& executor)
      : operations(std::make_shared<runtime::Locked<std::vector<std::shared_ptr<Operation>>>>()),
        controls(std::make_shared<runtime::Locked<
                     std::unordered_map<std::string, std::shared_ptr<OperationControl>>>>()),
        run_permit(std::make_shared<runtime::AsyncSemaphore>(executor, 1)),
        rename_batches(
            std::make_shared<
                runtime::Locked<std::unordered_map<std::string, std::shared_ptr<RenameBatch>>>>()) {
  }

  runtime::SharedLocked<std::vector<std::shared_ptr<Operation>>> operations;
  runtime::SharedLocked<std::unordered_map<std::string, std::shared_ptr<OperationControl>>>
      controls;
  // One operation runs at a time.
  std::shared_ptr<runtime::AsyncSemaphore> run_permit;
  runtime::SharedLocked<std::unordered_map<std::string, std::shared_ptr<RenameBatch>>>
      rename_batches;
};

}  // namespace olvane::operations
