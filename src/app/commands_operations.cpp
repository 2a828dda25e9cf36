// Commands of the file operations: the queue, deletion, grouping and bulk
// rename.
#include "app/command_table.h"
#include "operations/bulk_rename_rule.h"
#include "operations/operation_kind.h"
#include "operations/operation_manager.h"

namespace olvane::app {
namespace {

using bridge::Call;
using operations::OperationManager;
using runtime::Task;

Task<void> delete_entries(Call& call) {
  auto args = call.args();
  (void)args.text_list("paths");
  (void)args.boolean("permanent");
  reply_not_available(call);
  co_return;
}

Task<void> group_entries_into_folder(Call& call) {
  auto args = call.args();
  (void)args.text("parent");
  (void)args.text("folderName");
  (void)args.text_list("paths");
  reply_not_available(call);
  co_return;
}

void enqueue_operation(Call& call) {
  (void)call.state<OperationManager>("ops");
  auto args = call.args();
  (void)args.enumeration<operations::OperationKind>("kind");
  (void)args.text_list("sources");
  (void)args.text("destination");
  (void)args.enumeration<operations::ConflictStrategy>("conflictStrategy");
  reply_not_available(call);
}

// pause_operation, resume_operation, cancel_operation: id.
void operation_by_id(Call& call) {
  (void)call.state<OperationManager>("ops");
  (void)call.args().text("id");
  reply_not_available(call);
}

// clear_finished_operations, list_operations.
void operations_only(Call& call) {
  (void)call.state<OperationManager>("ops");
  reply_not_available(call);
}

// preview_bulk_rename, execute_bulk_rename: paths, rule.
void bulk_rename(Call& call) {
  (void)call.state<OperationManager>("ops");
  auto args = call.args();
  (void)args.text_list("paths");
  (void)args.record<operations::BulkRenameRule>("rule");
  reply_not_available(call);
}

void undo_bulk_rename(Call& call) {
  (void)call.state<OperationManager>("ops");
  (void)call.args().text("batchId");
  reply_not_available(call);
}

}  // namespace

void add_operation_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::blocking_command;
  using bridge::sync_command;
  table.push_back(blocking_command("delete_entries", delete_entries));
  table.push_back(blocking_command("group_entries_into_folder", group_entries_into_folder));
  table.push_back(sync_command("enqueue_operation", enqueue_operation));
  table.push_back(sync_command("pause_operation", operation_by_id));
  table.push_back(sync_command("resume_operation", operation_by_id));
  table.push_back(sync_command("cancel_operation", operation_by_id));
  table.push_back(sync_command("clear_finished_operations", operations_only));
  table.push_back(sync_command("list_operations", operations_only));
  table.push_back(sync_command("preview_bulk_rename", bulk_rename));
  table.push_back(sync_command("execute_bulk_rename", bulk_rename));
  table.push_back(sync_command("undo_bulk_rename", undo_bulk_rename));
}

}  // namespace olvane::app
