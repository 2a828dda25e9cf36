// Commands on single entries: creating, renaming, opening, and the
// directory watchers of the panes.
#include "app/command_table.h"
#include "fs/entry_commands.h"
#include "fs/watcher_manager.h"

namespace olvane::app {
namespace {

using bridge::Call;

void watch_directory(Call& call) {
  // The watchers live in the state named "watcher", and the page tells them apart by `paneId`.
  auto& watchers = call.state<fs::WatcherManager>("watcher");
  auto args = call.args();
  const std::string pane_id = args.text("paneId");
  const std::string path = args.text("path");
  // The lambda keeps its own copy of the app handle, not the Call, so it can still emit change
  // events after this call has returned.
  auto emit = [app = call.app()](const fs::FsChangedEvent& event) {
    json::Writer payload;
    fs::write_fs_changed_event(payload, event);
    // Each change is serialized and sent to the page as the fs-changed event, which carries the
    // event's data.
    app.emit(bridge::event_name::kFsChanged, payload.take());
  };
  call.reply(fs::watch_directory(watchers, call.app().drives(), pane_id, path, std::move(emit)));
}

void unwatch_directory(Call& call) {
  auto& watchers = call.state<fs::WatcherManager>("watcher");
  // Unwatching takes only the pane id, so a pane has at most one watch that this call removes.
  watchers.unwatch(call.args().text("paneId"));
  call.reply_null();
}

void create_folder(Call& call) {
  auto args = call.args();
  const std::string parent = args.text("parent");
  const std::string name = args.text("name");
  // On success the reply is the new folder's entry, written with `write_file_entry`, so the page
  // can show it without listing the folder again.
  call.reply(fs::create_folder(call.app().drives(), parent, name), fs::write_file_entry);
}

void create_file(Call& call) {
  auto args = call.args();
  const std::string parent = args.text("parent");
  const std::string name = args.text("name");
  call.reply(fs::create_file(call.app().drives(), parent, name), fs::write_file_entry);
}

void rename_entry(Call& call) {
  auto args = call.args();
  const std::string path = args.text("path");
  const std::string new_name = args.text("newName");
  // A rename also replies with the entry under its new name.
  call.reply(fs::rename_entry(call.app().drives(), path, new_name), fs::write_file_entry);
}

// open_entry, open_in_terminal, open_in_vscode, show_properties: path.
template <Result<void> (*kService)(const platform::PathMap&, std::string_view)>
void path_command(Call& call) {
  const std::string path = call.args().text("path");
  call.reply(kService(call.app().drives(), path));
}

}  // namespace

void add_entry_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::sync_command;
  table.push_back(sync_command("watch_directory", watch_directory));
  table.push_back(sync_command("unwatch_directory", unwatch_directory));
  table.push_back(sync_command("create_folder", create_folder));
  table.push_back(sync_command("create_file", create_file));
  table.push_back(sync_command("rename_entry", rename_entry));
  // These four commands share one body and differ only in the service that the template names.
  table.push_back(sync_command("open_entry", path_command<fs::open_entry>));
  table.push_back(sync_command("open_in_terminal", path_command<fs::open_in_terminal>));
  table.push_back(sync_command("open_in_vscode", path_command<fs::open_in_vscode>));
  table.push_back(sync_command("show_properties", path_command<fs::show_properties>));
}

}  // namespace olvane::app
