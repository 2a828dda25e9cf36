// call_tool: one tools/call, from its name and arguments to a JSON value or
// the text the client reads. Every tool copies the settings once as the call
// starts; file-system and CPU work runs on the blocking pool, the cloud and
// phone on the calling task, and no lock is held while either is awaited.
#include <boost/asio/post.hpp>
#include <exception>
#include <shared_mutex>
#include <string_view>

#include "bridge/events.h"
#include "bridge/main_window.h"
#include "cloud/cloud_path.h"
#include "fs/file_entry_json.h"
#include "fs/system_info.h"
#include "json/writer.h"
#include "mcp/mcp_jsonrpc.h"
#include "mcp/mcp_remote.h"
#include "mcp/mcp_tool_args.h"
#include "mcp/mcp_tool_json.h"
#include "mcp/mcp_tools.h"
#include "operations/deletion.h"
#include "operations/grouping.h"
#include "platform/file_probe.h"
#include "platform/windows_path.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;
using runtime::Lane;
using runtime::Task;
using ToolResult = tl::expected<json, std::string>;

// Returned by call_tool when a tool marked Gate::kWrite is called while allow_write is off.
constexpr std::string_view kWriteGateClosed =
    "Operaciones de escritura deshabilitadas en configuración MCP";
// Used both by call_tool's kCloud gate and by preview_file, whose own gate is kNone.
constexpr std::string_view kCloudGateClosed =
    "Acceso a Nube/Móvil deshabilitado en configuración MCP";
// Where a preview's stream address points: the desktop window's file scheme.
constexpr std::string_view kFileSchemeOrigin = "olvane-file://localhost";

// Holds references only: call_tool's frame owns the arguments, the server copy and the settings
// copy, and awaits the tool to its end, so all three outlive every tool.
struct ToolCall {
  const json& args;
  const McpServer& server;
  const McpConfig& settings;  // copied as the call began
};

tl::unexpected<std::string> failed(std::string_view text) {
  return tl::unexpected(std::string(text));
}

// Passes a successful outcome to convert and keeps only the error's text otherwise, the form the
// client reads.
template <class T, class Convert>
ToolResult converted(Result<T> outcome, Convert convert) {
  if (!outcome) return tl::unexpected(std::move(outcome.error().text));
  return convert(*outcome);
}

// Before the setup hook has stored a handle, tools use a default-constructed map that lives for
// the whole program.
const platform::PathMap& drives_of(const std::optional<bridge::AppHandle>& app) {
  static const platform::PathMap kDefaultDrives;
  return app ? app->drives() : kDefaultDrives;
}

// Needs no blocking work: it copies the UI context under its read lock and reads the search
// engine's current status.
Task<ToolResult> get_app_context(const ToolCall& call) {
  const McpUiContext ui = call.server.ui_context_copy();
  co_return app_context_to_json(ui, call.server.search.current_status(), call.settings);
}

// The folder to show and the entry to select: an existing file without an
// entry to select opens its folder with the file selected.
std::pair<std::string, std::optional<std::string>> open_target(
    const platform::PathMap& drives, const std::string& path,
    std::optional<std::string> select_path) {
  // With select_path given, or a path that is not an existing file, both go back unchanged; e.g.
  // an existing C:\docs\a.txt with no selection gives folder C:\docs with C:\docs\a.txt selected.
  if (select_path || !platform::is_existing_file(drives, path)) return {path, select_path};
  const auto parent = winpath::parent(path);
  // A file with no usable parent is shown as given and also selected.
  if (!parent || parent->empty()) return {path, path};
  return {std::string(*parent), path};
}

// The window comes forward on the UI thread; the connection does not wait.
void bring_main_window_forward(const bridge::AppHandle& app) {
  // The handle is copied into the posted task, so it stays valid after this call returns.
  app.ui().post([app] {
    if (const auto window = find_main_window(app)) {
      window->unminimize();
      window->show();
      window->focus();
    }
  });
}

Task<ToolResult> open_in_app(const ToolCall& call) {
  auto path = required_string_arg(call.args, "path");
  if (!path) co_return failed(path.error().text);
  auto select_path = optional_string_arg(call.args, "select_path");
  auto [folder, selected] =
      open_target(drives_of(call.server.app()), *path, std::move(select_path));
  // The lock is held until the co_return below; no co_await follows it, so it is never held across
  // a suspension.
  std::shared_lock lock(call.server.app_handle->mutex);
  const std::optional<bridge::AppHandle>& app = call.server.app_handle->value;
  // Without a handle nothing is emitted and the client gets this error.
  if (!app) co_return failed("La ventana gráfica de Olvane no está activa");
  olvane::json::Writer payload;
  payload.begin_object().key("path").string(folder).key("select_path").optional_string(selected);
  payload.end_object();
  app->emit(bridge::event_name::kOpenExternalPath, payload.take());
  bring_main_window_forward(*app);
  co_return open_confirmation(folder, selected);
}

Task<ToolResult> system_info(const ToolCall& call) {
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  // The lambda captures by reference; the locals it reads live in this coroutine's frame, which
  // stays alive while the blocking pool runs it.
  co_return system_info_to_json(
      co_await runtime::run_blocking([&] { return fs::system_info(drives); }));
}

Task<ToolResult> list_dir(const ToolCall& call) {
  auto path = required_string_arg(call.args, "path");
  if (!path) co_return failed(path.error().text);
  const bool show_hidden = switch_arg(call.args, "show_hidden");
  const std::string sort_by = optional_string_arg(call.args, "sort_by").value_or("name");
  const std::string sort_dir = optional_string_arg(call.args, "sort_dir").value_or("asc");
  // Default 200, bounds 1 to 500: 0 becomes 1 and 1000 becomes 500. The listing itself is fetched
  // in full and cut afterwards.
  const std::uint64_t limit =
      std::clamp<std::uint64_t>(count_arg(call.args, "limit").value_or(200), 1, 500);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  auto listing = co_await runtime::run_blocking(
      [&] { return fs::list_directory(drives, *path, show_hidden, sort_by, sort_dir); });
  if (!listing) co_return failed(listing.error().text);
  co_return limited_listing_to_json(std::move(*listing), limit);
}

Task<ToolResult> search(const ToolCall& call) {
  auto query = required_string_arg(call.args, "query");
  if (!query) co_return failed(query.error().text);
  search::SearchQuery request;
  request.query = std::move(*query);
  request.root = optional_string_arg(call.args, "root");
  request.use_regex = switch_arg(call.args, "use_regex");
  request.extension = optional_string_arg(call.args, "extension");
  request.min_size = count_arg(call.args, "min_size");
  request.max_size = count_arg(call.args, "max_size");
  request.only_dirs = switch_arg(call.args, "only_dirs");
  // Default 50, clamped to 1 to 200, so a requested 500 is sent as 200.
  request.limit = std::clamp<std::uint64_t>(count_arg(call.args, "limit").value_or(50), 1, 200);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  const search::SearchEngine& engine = call.server.search;
  co_return converted(
      co_await runtime::run_blocking([&] { return engine.search(request, drives); }),
      search_result_to_json);
}

Task<ToolResult> find_duplicates(const ToolCall& call) {
  auto root = required_string_arg(call.args, "root");
  if (!root) co_return failed(root.error().text);
  const std::uint64_t min_size = count_arg(call.args, "min_size_bytes").value_or(1024);
  // Neither count is clamped, unlike the other tools' limits; any unsigned value reaches
  // find_duplicates, which runs on the long-job lane.
  const std::uint64_t max_depth = count_arg(call.args, "max_depth").value_or(0);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  co_return converted(
      co_await runtime::run_blocking(
          [&] { return duplicates::find_duplicates(drives, *root, min_size, max_depth); },
          Lane::kLongJob),
      duplicates_report_to_json);
}

Task<ToolResult> disk_usage(const ToolCall& call) {
  auto root = required_string_arg(call.args, "root");
  if (!root) co_return failed(root.error().text);
  // Default 2, clamped to 1 to 3: a requested depth of 0 becomes 1, and 10 becomes 3.
  const std::uint64_t depth =
      std::clamp<std::uint64_t>(count_arg(call.args, "max_depth").value_or(2), 1, 3);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  co_return converted(
      co_await runtime::run_blocking(
          [&] { return disk_analyzer::disk_usage_tree(drives, *root, depth); }, Lane::kLongJob),
      disk_usage_to_json);
}

Task<ToolResult> file_hashes(const ToolCall& call) {
  auto path = required_string_arg(call.args, "path");
  if (!path) co_return failed(path.error().text);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  // A default-constructed std::stop_token can never be stopped, so without a handle the hashing
  // runs to its end.
  const std::stop_token stop = app ? app->runtime().stop_token() : std::stop_token();
  co_return converted(
      co_await runtime::run_blocking([&] { return preview::file_hashes(drives, *path, stop); },
                                     Lane::kHashing),
      file_hashes_to_json);
}

Task<ToolResult> preview_file(const ToolCall& call) {
  auto path = required_string_arg(call.args, "path");
  if (!path) co_return failed(path.error().text);
  const bool is_cloud = cloud::parse_cloud_path(*path).has_value();
  if ((is_cloud || is_phone_path(*path)) && !call.settings.allow_cloud_mobile)
    co_return failed(kCloudGateClosed);
  if (is_cloud)
    co_return converted(co_await preview_cloud_file(call.server, *path), file_preview_to_json);
  if (is_phone_path(*path))
    co_return converted(co_await preview_phone_file(call.server, *path), file_preview_to_json);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  co_return converted(co_await runtime::run_blocking([&] {
                        return preview::preview_local_file(drives, *path, kFileSchemeOrigin);
                      }),
                      file_preview_to_json);
}

Task<ToolResult> group_into_folder(const ToolCall& call) {
  // Arguments are checked in the order parent, folder_name, paths, and only the first missing one
  // is reported.
  auto parent = required_string_arg(call.args, "parent");
  if (!parent) co_return failed(parent.error().text);
  auto folder_name = required_string_arg(call.args, "folder_name");
  if (!folder_name) co_return failed(folder_name.error().text);
  auto paths = required_paths_arg(call.args);
  if (!paths) co_return failed(paths.error().text);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  co_return converted(co_await runtime::run_blocking([&] {
                        return operations::group_entries_into_folder_blocking(drives, *parent,
                                                                              *folder_name, *paths);
                      }),
                      fs::file_entry_to_json);
}

// It only plans the renames, so it carries no write gate; bulk_rename_execute, which takes the
// same arguments, is gated.
Task<ToolResult> bulk_rename_preview(const ToolCall& call) {
  auto paths = required_paths_arg(call.args);
  if (!paths) co_return failed(paths.error().text);
  const operations::BulkRenameRule rule = rename_rule_from_args(call.args);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  co_return converted(co_await runtime::run_blocking(
                          [&] { return operations::plan_bulk_rename(drives, *paths, rule); }),
                      rename_preview_to_json);
}

Task<ToolResult> bulk_rename_execute(const ToolCall& call) {
  auto paths = required_paths_arg(call.args);
  if (!paths) co_return failed(paths.error().text);
  const operations::BulkRenameRule rule = rename_rule_from_args(call.args);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  operations::RenameBatchStore& batches = *call.server.ops.rename_batches;
  co_return converted(co_await runtime::run_blocking([&] {
                        return operations::execute_bulk_rename(drives, batches, *paths, rule);
                      }),
                      rename_result_to_json);
}

Task<ToolResult> trash_files(const ToolCall& call) {
  auto paths = required_paths_arg(call.args);
  if (!paths) co_return failed(paths.error().text);
  const auto app = call.server.app();
  const platform::PathMap& drives = drives_of(app);
  auto trashed = co_await runtime::run_blocking(
      [&] { return operations::delete_entries_blocking(drives, *paths, false); }, Lane::kLongJob);
  if (!trashed) co_return failed(trashed.error().text);
  // Counts the non-blank paths that required_paths_arg kept, e.g. ["a", ""] confirms one.
  co_return trash_confirmation(paths->size());
}

// Its call has already passed the kCloud gate, so none of its actions checks allow_cloud_mobile
// again.
Task<ToolResult> cloud_and_mobile(const ToolCall& call) {
  auto action = required_string_arg(call.args, "action");
  if (!action) co_return failed(action.error().text);
  // Answered synchronously, with no co_await.
  if (*action == "status") co_return cloud_and_phone_status(call.server);
  if (*action == "list_cloud") {
    std::string path = optional_string_arg(call.args, "path").value_or("gdrive://root");
    co_return converted(co_await list_cloud_folder(call.server, std::move(path)),
                        remote_listing_to_json);
  }
  if (*action == "list_mobile") {
    std::string path = optional_string_arg(call.args, "path").value_or("mirtal://root");
    co_return converted(co_await list_phone_folder(call.server, std::move(path)),
                        remote_listing_to_json);
  }
  // Action names are matched exactly, case included, so "Status" ends here.
  co_return failed("Acción desconocida: " + *action);
}

// In call_tool, kWrite is tested against allow_write and kCloud against allow_cloud_mobile.
enum class Gate { kNone, kWrite, kCloud };

struct ToolEntry {
  std::string_view name;
  Gate gate;  // tested before any argument is read
  Task<ToolResult> (*run)(const ToolCall&);
};

// Names are matched exactly by a linear search. Three tools carry kWrite and one carries kCloud,
// and preview_file gates its remote paths itself.
constexpr ToolEntry kToolEntries[] = {
    {"olvane_get_app_context", Gate::kNone, get_app_context},
    {"olvane_open_in_app", Gate::kNone, open_in_app},
    {"olvane_system_info", Gate::kNone, system_info},
    {"olvane_list_dir", Gate::kNone, list_dir},
    {"olvane_search", Gate::kNone, search},
    {"olvane_find_duplicates", Gate::kNone, find_duplicates},
    {"olvane_disk_usage", Gate::kNone, disk_usage},
    {"olvane_file_hashes", Gate::kNone, file_hashes},
    {"olvane_preview_file", Gate::kNone, preview_file},
    {"olvane_group_into_folder", Gate::kWrite, group_into_folder},
    {"olvane_bulk_rename_preview", Gate::kNone, bulk_rename_preview},
    {"olvane_bulk_rename_execute", Gate::kWrite, bulk_rename_execute},
    {"olvane_trash_files", Gate::kWrite, trash_files},
    {"olvane_cloud_and_mobile", Gate::kCloud, cloud_and_mobile},
};
// Keeps the table in step with the tool count that the status reports.
static_assert(std::size(kToolEntries) == kToolCount);

}  // namespace

// The control is looked up in the application's state store; bring_main_window_forward does
// nothing when it is not found.
std::shared_ptr<bridge::MainWindowControl> find_main_window(const bridge::AppHandle& app) {
  return app.states().find<bridge::MainWindowControl>();
}

// Takes its arguments by value, so the coroutine frame owns them across every suspension.
Task<ToolResult> call_tool(std::string name, json arguments, McpServer server) {
  // One copy serves the whole call: a settings change while a tool runs does not reach it, and the
  // gates and the tool see the same values.
  const McpConfig settings = server.settings_copy();
  const auto entry = std::find_if(std::begin(kToolEntries), std::end(kToolEntries),
                                  [&name](const ToolEntry& tool) { return tool.name == name; });
  if (entry == std::end(kToolEntries)) co_return failed("Herramienta desconocida: " + name);
  // Gates run before the tool reads any argument, so a closed gate gives the same error whatever
  // arguments were sent.
  if (entry->gate == Gate::kWrite && !settings.allow_write) co_return failed(kWriteGateClosed);
  if (entry->gate == Gate::kCloud && !settings.allow_cloud_mobile)
    co_return failed(kCloudGateClosed);
  // Exceptions derived from std::exception that escape the tool's task become the client's error
  // text instead of leaving the coroutine.
  try {
    co_return co_await entry->run(ToolCall{arguments, server, settings});
  } catch (const std::exception& error) {
    co_return failed(error.what());
  }
}

}  // namespace olvane::mcp
