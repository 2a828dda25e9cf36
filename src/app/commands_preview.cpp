// Commands of previews and storage analysis.
#include "app/command_table.h"
#include "cloud/cloud_manager.h"
#include "disk_analyzer/disk_analyzer.h"
#include "mirtal/mirtal_manager.h"

namespace olvane::app {
namespace {

using bridge::Call;
using bridge::UnsignedWidth;
using disk_analyzer::DiskAnalyzer;
using runtime::Task;

Task<void> find_duplicate_files(Call& call) {
  auto args = call.args();
  (void)args.text("root");
  (void)args.optional_unsigned("minSizeBytes", UnsignedWidth::kU64).value_or(1024);
  (void)args.optional_unsigned("maxDepth", UnsignedWidth::kUsize).value_or(0);
  reply_not_available(call);
  co_return;
}

Task<void> get_file_preview(Call& call) {
  (void)call.state<cloud::CloudManager>("cloudMgr");
  (void)call.state<mirtal::MirtalManager>("mirtalMgr");
  (void)call.args().text("path");
  reply_not_available(call);
  co_return;
}

Task<void> compute_file_hashes(Call& call) {
  (void)call.args().text("path");
  reply_not_available(call);
  co_return;
}

void calculate_folder_sizes(Call& call) {
  (void)call.state<DiskAnalyzer>("analyzer");
  (void)call.args().text("root");
  reply_not_available(call);
}

void cancel_folder_size_scan(Call& call) {
  (void)call.state<DiskAnalyzer>("analyzer");
  (void)call.args().text("scanId");
  reply_not_available(call);
}

Task<void> analyze_disk_usage(Call& call) {
  (void)call.state<DiskAnalyzer>("analyzer");
  auto args = call.args();
  (void)args.text("root");
  (void)args.unsigned_int("maxDepth", UnsignedWidth::kUsize);
  reply_not_available(call);
  co_return;
}

}  // namespace

void add_preview_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::blocking_command;
  using bridge::sync_command;
  table.push_back(blocking_command("find_duplicate_files", find_duplicate_files));
  table.push_back(blocking_command("get_file_preview", get_file_preview));
  table.push_back(blocking_command("compute_file_hashes", compute_file_hashes));
  table.push_back(sync_command("calculate_folder_sizes", calculate_folder_sizes));
  table.push_back(sync_command("cancel_folder_size_scan", cancel_folder_size_scan));
  table.push_back(blocking_command("analyze_disk_usage", analyze_disk_usage));
}

}  // namespace olvane::app
