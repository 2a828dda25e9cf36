// The queue services behind the six queue commands. They never block: they
// take the list and control locks briefly, start the worker of a new
// operation on the task runtime and send "operation-progress" after the locks
// are released. Any thread (the commands call them on the UI thread).
#pragma once

#include <string>
#include <vector>

#include "bridge/app_handle.h"
#include "operations/operation_manager.h"
#include "platform/result.h"

namespace olvane::operations {

// Records a queued operation, starts its worker and returns the record. Fails
// with "No hay archivos seleccionados" when `sources` is empty.
[[nodiscard]] Result<Operation> enqueue_operation(const OperationManager& ops,
                                                  const bridge::AppHandle& app, OperationKind kind,
                                                  std::vector<std::string> sources,
                                                  std::string destination,
                                                  ConflictStrategy strategy);

// Each sets its flags when the id has a control, changes the status as the
// command says and sends the record when the id has one. Unknown ids change
// nothing.
void pause_operation(const OperationManager& ops, const bridge::AppHandle& app,
                     const std::string& id);
void resume_operation(const OperationManager& ops, const bridge::AppHandle& app,
                      const std::string& id);
void cancel_operation(const OperationManager& ops, const bridge::AppHandle& app,
                      const std::string& id);

// At shutdown: cancels every operation (queued ones never start, the running
// one stops at its next check and removes what it was writing) without
// touching the records or sending events.
void stop_all_operations(const OperationManager& ops);

// Drops completed, cancelled and failed records with their controls.
void clear_finished_operations(const OperationManager& ops);

// Copies of every record, newest first.
[[nodiscard]] std::vector<Operation> list_operations(const OperationManager& ops);

}  // namespace olvane::operations
