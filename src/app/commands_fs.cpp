// Commands of the local file system (listing, lookups, counts, system
// information), the home view and desktop integration.
#include "app/command_table.h"
#include "app/window_appearance.h"
#include "home/home_activity_cache.h"
#include "search/search_engine.h"

namespace olvane::app {
namespace {

using bridge::Call;
using bridge::UnsignedWidth;
using runtime::Task;

void set_window_appearance(Call& call) {
  auto frame = call.app().states().find<WindowFrame>();
  auto args = call.args();
  const bool dark = args.boolean("dark");
  const std::string backdrop = args.text("backdrop");
  call.reply(app::set_window_appearance(frame.get(), dark, backdrop));
}

Task<void> get_system_info(Call& call) {
  reply_not_available(call);
  co_return;
}

void get_default_explorer_status(Call& call) { reply_not_available(call); }

void set_default_file_explorer(Call& call) {
  (void)call.args().boolean("enable");
  reply_not_available(call);
}

Task<void> pick_folder(Call& call) {
  reply_not_available(call);
  co_return;
}

Task<void> pick_file(Call& call) {
  reply_not_available(call);
  co_return;
}

Task<void> get_home_activity(Call& call) {
  (void)call.state<search::SearchEngine>("searchEngine");
  (void)call.state<home::HomeActivityCache>("homeCache");
  auto args = call.args();
  (void)args.text_list("extraRoots");
  (void)args.optional_unsigned("limit", UnsignedWidth::kUsize).value_or(24);
  (void)args.optional_boolean("forceRefresh").value_or(false);
  reply_not_available(call);
  co_return;
}

Task<void> count_folder_items(Call& call) {
  auto args = call.args();
  (void)args.text_list("paths");
  (void)args.boolean("showHidden");
  reply_not_available(call);
  co_return;
}

Task<void> list_directory(Call& call) {
  auto args = call.args();
  (void)args.text("path");
  (void)args.boolean("showHidden");
  (void)args.text("sortBy");
  (void)args.text("sortDir");
  reply_not_available(call);
  co_return;
}

Task<void> get_entries_by_paths(Call& call) {
  (void)call.args().text_list("paths");
  reply_not_available(call);
  co_return;
}

void show_native_context_menu(Call& call) {
  (void)call.args().text_list("paths");
  reply_not_available(call);
}

void clipboard_copy_files(Call& call) {
  auto args = call.args();
  (void)args.text_list("paths");
  (void)args.boolean("cut");
  reply_not_available(call);
}

void clipboard_get_files(Call& call) { reply_not_available(call); }

}  // namespace

void add_fs_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::blocking_command;
  using bridge::sync_command;
  table.push_back(sync_command("set_window_appearance", set_window_appearance));
  table.push_back(blocking_command("get_system_info", get_system_info));
  table.push_back(sync_command("get_default_explorer_status", get_default_explorer_status));
  table.push_back(sync_command("set_default_file_explorer", set_default_file_explorer));
  table.push_back(blocking_command("pick_folder", pick_folder));
  table.push_back(blocking_command("pick_file", pick_file));
  table.push_back(blocking_command("get_home_activity", get_home_activity));
  table.push_back(blocking_command("count_folder_items", count_folder_items));
  table.push_back(blocking_command("list_directory", list_directory));
  table.push_back(blocking_command("get_entries_by_paths", get_entries_by_paths));
  table.push_back(sync_command("show_native_context_menu", show_native_context_menu));
  table.push_back(sync_command("clipboard_copy_files", clipboard_copy_files));
  table.push_back(sync_command("clipboard_get_files", clipboard_get_files));
}

}  // namespace olvane::app
