// Commands of the file operations: the queue, deletion, grouping and bulk
// rename.
#include "app/command_table.h"
#include "operations/bulk_rename_rule.h"
#include "operations/deletion.h"
#include "operations/operation_kind.h"
#include "operations/operation_manager.h"
#include "operations/operation_queue.h"

namespace olvane::app {
namespace {

using bridge::Call;
using operations::OperationManager;
using runtime::Task;

Task<void> delete_entries(Call& call) {
  auto args = call.args();
  auto paths = args.text_list("paths");
  const bool permanent = args.boolean("permanent");
  const auto app = call.app();
  call.reply(co_await runtime::run_blocking(
      [&] { return operations::delete_entries_blocking(app.drives(), paths, permanent); }));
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
  const auto& ops = call.state<OperationManager>("ops");
  auto args = call.args();
  const auto kind = args.enumeration<operations::OperationKind>("kind");
  auto sources = args.text_list("sources");
  auto destination = args.text("destination");
  const auto strategy = args.enumeration<operations::ConflictStrategy>("conflictStrategy");
  call.reply(operations::enqueue_operation(ops, call.app(), kind, std::move(sources),
                                           std::move(destination), strategy),
             operations::write_operation);
}

void pause_operation(Call& call) {
  const auto& ops = call.state<OperationManager>("ops");
  operations::pause_operation(ops, call.app(), call.args().text("id"));
  call.reply_null();
}

void resume_operation(Call& call) {
  const auto& ops = call.state<OperationManager>("ops");
  operations::resume_operation(ops, call.app(), call.args().text("id"));
  call.reply_null();
}

void cancel_operation(Call& call) {
  const auto& ops = call.state<OperationManager>("ops");
  operations::cancel_operation(ops, call.app(), call.args().text("id"));
  call.reply_null();
}

void clear_finished_operations(Call& call) {
  operations::clear_finished_operations(call.state<OperationManager>("ops"));
  call.reply_null();
}

void list_operations(Call& call) {
  const auto records = operations::list_operations(call.state<OperationManager>("ops"));
  json::Writer writer;
  writer.begin_array();
  for (const auto& record : records) operations::write_operation(writer, record);
  writer.end_array();
  call.reply_json(std::move(writer));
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
  table.push_back(sync_command("pause_operation", pause_operation));
  table.push_back(sync_command("resume_operation", resume_operation));
  table.push_back(sync_command("cancel_operation", cancel_operation));
  table.push_back(sync_command("clear_finished_operations", clear_finished_operations));
  table.push_back(sync_command("list_operations", list_operations));
  table.push_back(sync_command("preview_bulk_rename", bulk_rename));
  table.push_back(sync_command("execute_bulk_rename", bulk_rename));
  table.push_back(sync_command("undo_bulk_rename", undo_bulk_rename));
}

}  // namespace olvane::app
