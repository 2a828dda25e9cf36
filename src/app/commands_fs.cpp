// Commands of the local file system (listing, lookups, counts, system
// information), the home view and desktop integration.
#include "app/command_table.h"
#include "app/window_appearance.h"
#include "fs/dir_listing.h"
#include "fs/entry_lookup.h"
#include "fs/system_info.h"
#include "home/home_activity.h"
#include "platform/memory_trim.h"
#include "runtime/large_replies.h"
#include "search/search_engine.h"
#include "shellint/clipboard.h"
#include "shellint/context_menu.h"
#include "shellint/default_handler.h"
#include "shellint/pickers.h"

namespace olvane::app {
namespace {

using bridge::Call;
using bridge::UnsignedWidth;
using runtime::Task;

void set_window_appearance(Call& call) {
  // When no WindowFrame state is registered, `frame.get()` passes a null pointer on to the
  // appearance service.
  auto frame = call.app().states().find<WindowFrame>();
  auto args = call.args();
  const bool dark = args.boolean("dark");
  const std::string backdrop = args.text("backdrop");
  call.reply(app::set_window_appearance(frame.get(), dark, backdrop));
}

Task<void> get_system_info(Call& call) {
  const platform::PathMap& drives = call.app().drives();
  // The system query runs on a blocking thread. The lambda can capture `drives` by reference
  // because the coroutine waits for it before the locals go away.
  const fs::SystemInfo info =
      co_await runtime::run_blocking([&] { return fs::system_info(drives); });
  json::Writer writer;
  fs::write_system_info(writer, info);
  call.reply_json(std::move(writer));
}

void get_default_explorer_status(Call& call) {
  json::Writer writer;
  shellint::write_default_explorer_status(
      writer,
      shellint::default_explorer_status(call.app().drives(), shellint::handler_program_path()));
  call.reply_json(std::move(writer));
}

void set_default_file_explorer(Call& call) {
  const bool enable = call.args().boolean("enable");
  call.reply(shellint::set_default_file_explorer(call.app().drives(),
                                                 shellint::handler_program_path(), enable),
             shellint::write_default_explorer_status);
}

// The host's desktop, kept alive for the length of the call.
std::shared_ptr<shellint::Desktop> desktop_of(const Call& call) {
  auto desktop = call.app().states().find<shellint::Desktop>();
  if (!desktop) (void)call.state<shellint::Desktop>("window");
  return desktop;
}

Task<void> pick_path(Call& call, shellint::PickerKind kind) {
  const auto desktop = desktop_of(call);
  const platform::PathMap& drives = call.app().drives();
  auto picked = co_await runtime::run_blocking(
      [&] { return shellint::pick_path_blocking(*desktop, drives, kind); });
  if (!picked) co_return call.reply_failure(std::move(picked.error().text));
  json::Writer writer;
  // The reply is the picked path, or null when the picked value holds none.
  writer.optional_string(*picked);
  call.reply_json(std::move(writer));
}

Task<void> pick_folder(Call& call) { return pick_path(call, shellint::PickerKind::kFolder); }

Task<void> pick_file(Call& call) { return pick_path(call, shellint::PickerKind::kFile); }

Task<void> get_home_activity(Call& call) {
  const auto& search = call.state<search::SearchEngine>("searchEngine");
  auto& cache = call.state<home::HomeActivityCache>("homeCache");
  auto args = call.args();
  // Accepted and not read: the pinned and visited folders the page sends.
  (void)args.text_list("extraRoots");
  // When `limit` is absent it defaults to `kDefaultActivityLimit`, and `forceRefresh` defaults to
  // false, so a bare call uses the cached activity.
  const std::uint64_t limit =
      args.optional_unsigned("limit", UnsignedWidth::kUsize).value_or(home::kDefaultActivityLimit);
  const bool force_refresh = args.optional_boolean("forceRefresh").value_or(false);
  const platform::PathMap& drives = call.app().drives();
  const home::HomeActivity activity = co_await runtime::run_blocking([&] {
    return home::get_home_activity_blocking(drives, search, cache, limit, force_refresh);
  });
  json::Writer writer;
  home::write_home_activity(writer, activity);
  call.reply_json(std::move(writer));
}

Task<void> count_folder_items(Call& call) {
  auto args = call.args();
  const std::vector<std::string> paths = args.text_list("paths");
  const bool show_hidden = args.boolean("showHidden");
  const platform::PathMap& drives = call.app().drives();
  // Every path is counted in one blocking call, and the reply holds the counts written together.
  const auto counts = co_await runtime::run_blocking(
      [&] { return fs::count_folder_items(drives, paths, show_hidden); });
  json::Writer writer;
  fs::write_folder_item_counts(writer, counts);
  call.reply_json(std::move(writer));
}

// Folders of this many entries and more wait for a place among the large
// replies in flight before they are read, and leave the arenas of their thread
// trimmed once written.
constexpr std::size_t kLargeListing = 10'000;

// The reply of list_directory, written where the listing was read, so that the
// entries are freed before the reply leaves the blocking thread.
Result<std::string> listing_json(const platform::PathMap& drives, std::string_view path,
                                 bool show_hidden, std::string_view sort_by,
                                 std::string_view sort_dir) {
  // `trim` is declared first so that it is destroyed last, after the listing and the writer.
  platform::TrimAfterLargeWork trim;
  auto listing = fs::list_directory(drives, path, show_hidden, sort_by, sort_dir);
  if (!listing) return fail(std::move(listing.error().text));
  // The threshold is inclusive: 10000 entries marks the work as large, while 9999 does not.
  if (listing->entries.size() >= kLargeListing) trim.mark_large();
  json::Writer writer;
  fs::write_dir_listing(writer, *listing);
  // Assigning an empty listing here drops the entries while only the JSON text is still held.
  listing = fs::DirListing{};
  return writer.take();
}

Task<void> list_directory(Call& call) {
  auto args = call.args();
  const std::string path = args.text("path");
  const bool show_hidden = args.boolean("showHidden");
  const std::string sort_by = args.text("sortBy");
  const std::string sort_dir = args.text("sortDir");
  const platform::PathMap& drives = call.app().drives();
  runtime::ReplyHold hold;
  // Before reading, a cheap check asks whether the folder has at least 10000 entries. Only then
  // does the call wait for a slot among the large replies, so small folders never wait.
  if (co_await runtime::run_blocking(
          [&] { return fs::folder_has_at_least(drives, path, kLargeListing); }))
    hold = co_await runtime::admit_large_reply();
  auto reply = co_await runtime::run_blocking(
      [&] { return listing_json(drives, path, show_hidden, sort_by, sort_dir); });
  // On failure the hold, if any, is released when the coroutine returns.
  if (!reply) co_return call.reply_failure(std::move(reply.error().text));
  // The hold travels with the reply instead of ending here, so the slot stays taken while the
  // large reply is delivered.
  call.reply_json(std::move(*reply), std::move(hold));
}

Task<void> get_entries_by_paths(Call& call) {
  const std::vector<std::string> paths = call.args().text_list("paths");
  const platform::PathMap& drives = call.app().drives();
  const auto entries =
      co_await runtime::run_blocking([&] { return fs::get_entries_by_paths(drives, paths); });
  json::Writer writer;
  fs::write_file_entries(writer, entries);
  call.reply_json(std::move(writer));
}

void show_native_context_menu(Call& call) {
  auto desktop = desktop_of(call);
  const std::vector<std::string> paths = call.args().text_list("paths");
  // The menu services hold the shared Desktop, the runtime and the drive map, so the menu's
  // actions can run work and resolve paths.
  const shellint::MenuServices services{desktop, call.app().runtime(), call.app().drives()};
  call.reply(shellint::show_native_context_menu(services, call.app().ui(), paths));
}

void clipboard_copy_files(Call& call) {
  auto& desktop = call.state<shellint::Desktop>("window");
  auto args = call.args();
  const std::vector<std::string> paths = args.text_list("paths");
  // `cut` marks the files to be moved rather than copied when they are pasted.
  const bool cut = args.boolean("cut");
  call.reply(shellint::clipboard_copy_files(desktop, call.app().drives(), paths, cut));
}

void clipboard_get_files(Call& call) {
  auto& desktop = call.state<shellint::Desktop>("window");
  json::Writer writer;
  shellint::write_clipboard_files(writer,
                                  shellint::clipboard_get_files(desktop, call.app().drives()));
  call.reply_json(std::move(writer));
}

}  // namespace

// The blocking commands are the Task handlers that wait on `run_blocking` or a reply slot. The
// sync ones finish on the UI thread.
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
