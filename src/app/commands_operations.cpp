// Commands of the file operations: the queue, deletion, grouping and bulk
// rename.
#include "app/command_table.h"
#include "fs/file_entry.h"
#include "operations/bulk_rename.h"
#include "operations/bulk_rename_execution.h"
#include "operations/bulk_rename_rule.h"
#include "operations/deletion.h"
#include "operations/grouping.h"
#include "operations/operation_kind.h"
#include "operations/operation_manager.h"
#include "operations/operation_queue.h"

namespace olvane::app {
namespace {

using bridge::Call;
using operations::OperationManager;
using runtime::Task;

// All arguments are read before the hop to the blocking pool. The lambda captures those locals by
// reference, which holds because they live in the coroutine frame, and the frame stays suspended
// until run_blocking resumes it with the result.
Task<void> delete_entries(Call& call) {
  auto args = call.args();
  auto paths = args.text_list("paths");
  const bool permanent = args.boolean("permanent");
  const auto app = call.app();
  call.reply(co_await runtime::run_blocking(
      [&] { return operations::delete_entries_blocking(app.drives(), paths, permanent); }));
}

// This has the same shape as delete_entries, but the value the blocking call returns is serialized
// with fs::write_file_entry rather than as a plain reply.
Task<void> group_entries_into_folder(Call& call) {
  auto args = call.args();
  auto parent = args.text("parent");
  auto folder_name = args.text("folderName");
  auto paths = args.text_list("paths");
  const auto app = call.app();
  call.reply(co_await runtime::run_blocking([&] {
               return operations::group_entries_into_folder_blocking(app.drives(), parent,
                                                                     folder_name, paths);
             }),
             fs::write_file_entry);
}

// The sources and destination are moved into the manager's enqueue call. The reply is the record
// that call returns, written with write_operation, so the page gets it straight away.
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

// Pause, resume and cancel each pass only the "id" on to the manager and always reply null,
// whatever the manager does with that id.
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

// The reply is always null; which records count as finished is left to the manager.
void clear_finished_operations(Call& call) {
  operations::clear_finished_operations(call.state<OperationManager>("ops"));
  call.reply_null();
}

// The JSON array is built by hand from the snapshot, with one write_operation object per record;
// an empty list yields "[]".
void list_operations(Call& call) {
  const auto records = operations::list_operations(call.state<OperationManager>("ops"));
  json::Writer writer;
  writer.begin_array();
  for (const auto& record : records) operations::write_operation(writer, record);
  writer.end_array();
  call.reply_json(std::move(writer));
}

// The renames are planned against the drives without touching the manager's rename batches, so a
// preview records nothing that undo could find.
void preview_bulk_rename(Call& call) {
  (void)call.state<OperationManager>("ops");
  auto args = call.args();
  const auto paths = args.text_list("paths");
  const auto rule = args.record<operations::BulkRenameRule>("rule");
  call.reply(operations::plan_bulk_rename(call.app().drives(), paths, rule),
             operations::write_preview_rows);
}

// Unlike the preview, this passes the manager's rename_batches store, the same store that
// undo_bulk_rename later searches by batch id.
void execute_bulk_rename(Call& call) {
  const auto& ops = call.state<OperationManager>("ops");
  auto args = call.args();
  const auto paths = args.text_list("paths");
  const auto rule = args.record<operations::BulkRenameRule>("rule");
  call.reply(operations::execute_bulk_rename(call.app().drives(), *ops.rename_batches, paths, rule),
             operations::write_bulk_rename_result);
}

// The batch is looked up by "batchId" in the same rename_batches store used by
// execute_bulk_rename. The reply is a bare unsigned count written as a JSON number.
void undo_bulk_rename(Call& call) {
  const auto& ops = call.state<OperationManager>("ops");
  const auto batch_id = call.args().text("batchId");
  call.reply(operations::undo_bulk_rename(call.app().drives(), *ops.rename_batches, batch_id),
             [](json::Writer& writer, std::uint64_t count) { writer.u64(count); });
}

}  // namespace

void add_operation_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::blocking_command;
  using bridge::sync_command;
  // The two handlers that await the blocking pool are registered as blocking commands; every other
  // handler here answers at once as a sync command.
  table.push_back(blocking_command("delete_entries", delete_entries));
  table.push_back(blocking_command("group_entries_into_folder", group_entries_into_folder));
  table.push_back(sync_command("enqueue_operation", enqueue_operation));
  table.push_back(sync_command("pause_operation", pause_operation));
  table.push_back(sync_command("resume_operation", resume_operation));
  table.push_back(sync_command("cancel_operation", cancel_operation));
  table.push_back(sync_command("clear_finished_operations", clear_finished_operations));
  table.push_back(sync_command("list_operations", list_operations));
  table.push_back(sync_command("preview_bulk_rename", preview_bulk_rename));
  table.push_back(sync_command("execute_bulk_rename", execute_bulk_rename));
  table.push_back(sync_command("undo_bulk_rename", undo_bulk_rename));
}

}  // namespace olvane::app
