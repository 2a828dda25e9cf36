// OperationManager: the managed state of the file operation queue. Four
// parts, each shared by handle with its own guard; the MCP server holds
// copies of the same handles. Where the operation list and the control map
// are both held, the list is taken first.
#pragma once

#include <boost/asio/strand.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "operations/operation.h"
#include "operations/operation_control.h"
#include "runtime/async_semaphore.h"
#include "runtime/guarded.h"

namespace olvane::operations {

struct RenameBatch;

// Newest first: a new record goes to the front.
using OperationList = runtime::Locked<std::vector<Operation>>;
using ControlMap =
    runtime::Locked<std::unordered_map<std::string, std::shared_ptr<OperationControl>>>;

struct OperationManager {
  explicit OperationManager(const boost::asio::any_io_executor& executor)
      : operations(std::make_shared<OperationList>()),
        controls(std::make_shared<ControlMap>()),
        run_permit(std::make_shared<runtime::AsyncSemaphore>(executor, 1)),
        rename_batches(
            std::make_shared<
                runtime::Locked<std::unordered_map<std::string, std::shared_ptr<RenameBatch>>>>()),
        worker_start(boost::asio::make_strand(executor)) {}

  std::shared_ptr<OperationList> operations;
  std::shared_ptr<ControlMap> controls;
  // One operation runs at a time; waiting workers are served in arrival order.
  std::shared_ptr<runtime::AsyncSemaphore> run_permit;
  runtime::SharedLocked<std::unordered_map<std::string, std::shared_ptr<RenameBatch>>>
      rename_batches;
  // Workers start on this strand, so they line up for the permit in the order
  // they were enqueued. Copies of a strand share one queue.
  boost::asio::strand<boost::asio::any_io_executor> worker_start;
};

}  // namespace olvane::operations
