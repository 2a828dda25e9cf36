// Commands on single entries: creating, renaming, opening, and the
// directory watchers of the panes.
#include "app/command_table.h"
#include "fs/watcher_manager.h"

namespace olvane::app {
namespace {

using bridge::Call;

void watch_directory(Call& call) {
  (void)call.state<fs::WatcherManager>("watcher");
  auto args = call.args();
  (void)args.text("paneId");
  (void)args.text("path");
  reply_not_available(call);
}

void unwatch_directory(Call& call) {
  (void)call.state<fs::WatcherManager>("watcher");
  (void)call.args().text("paneId");
  reply_not_available(call);
}

// create_folder, create_file: parent, name.
void create_entry(Call& call) {
  auto args = call.args();
  (void)args.text("parent");
  (void)args.text("name");
  reply_not_available(call);
}

void rename_entry(Call& call) {
  auto args = call.args();
  (void)args.text("path");
  (void)args.text("newName");
  reply_not_available(call);
}

// open_entry, open_in_terminal, open_in_vscode, show_properties: path.
void path_command(Call& call) {
  (void)call.args().text("path");
  reply_not_available(call);
}

}  // namespace

void add_entry_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::sync_command;
  table.push_back(sync_command("watch_directory", watch_directory));
  table.push_back(sync_command("unwatch_directory", unwatch_directory));
  table.push_back(sync_command("create_folder", create_entry));
  table.push_back(sync_command("create_file", create_entry));
  table.push_back(sync_command("rename_entry", rename_entry));
  table.push_back(sync_command("open_entry", path_command));
  table.push_back(sync_command("open_in_terminal", path_command));
  table.push_back(sync_command("open_in_vscode", path_command));
  table.push_back(sync_command("show_properties", path_command));
}

}  // namespace olvane::app
