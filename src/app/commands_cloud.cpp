// Commands of the cloud drives.
#include "app/command_table.h"
#include "cloud/cloud_items.h"
#include "cloud/cloud_manager.h"
#include "cloud/cloud_oauth_config.h"
#include "cloud/cloud_provider.h"
#include "cloud/cloud_session.h"
#include "fs/dir_listing.h"
#include "json/writer.h"

namespace olvane::app {
namespace {

using bridge::Call;
using cloud::CloudManager;
using runtime::Task;

// Sends every account's status as the cloud status event so the page can redraw its accounts. Both
// sign-ins and disconnects use it.
void announce(const Call& call, const std::vector<cloud::CloudAccountStatus>& statuses) {
  json::Writer writer;
  cloud::write_account_statuses(writer, statuses);
  call.app().emit(cloud::kCloudStatusEvent, writer.take());
}

void cloud_get_accounts(Call& call) {
  // The manager is looked up under the state name "cloudMgr", as it is in every cloud command.
  const auto& manager = call.state<CloudManager>("cloudMgr");
  json::Writer writer;
  cloud::write_account_statuses(writer, manager.account_statuses());
  call.reply_json(std::move(writer));
}

// A sign-in's answer: the statuses announced, then the provider's own, or
// `missing` should the provider not be among them.
void reply_signed_in(Call& call, const Result<std::vector<cloud::CloudAccountStatus>>& statuses,
                     cloud::CloudProvider provider, const char* missing) {
  // When the sign-in fails, the call fails with the error's text and nothing is announced.
  if (!statuses) return call.reply_failure(statuses.error().text);
  // The statuses are announced before the search, so the page sees the other accounts even when
  // the call later fails with `missing`.
  announce(call, *statuses);
  // Only the first status of the requested provider is returned. For example, if the list holds
  // two providers, the call's reply is the entry matching `provider`.
  for (const cloud::CloudAccountStatus& status : *statuses) {
    if (status.provider != provider) continue;
    json::Writer writer;
    cloud::write_account_status(writer, status);
    return call.reply_json(std::move(writer));
  }
  call.reply_failure(missing);
}

Task<void> cloud_connect_oauth(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  cloud::CloudOAuthConfig config = call.args().record<cloud::CloudOAuthConfig>("config");
  // The provider is copied out because `config` is moved into `connect_oauth` on the next line and
  // can't be read afterwards.
  const cloud::CloudProvider provider = config.provider;
  const auto statuses = co_await manager.connect_oauth(std::move(config));
  reply_signed_in(call, statuses, provider, "Error de sesión");
}

Task<void> cloud_connect_token(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  // The arguments are read by name as provider, accessToken and rememberSession. The token is
  // moved into the manager rather than copied.
  const auto provider = args.enumeration<cloud::CloudProvider>("provider");
  std::string token = args.text("accessToken");
  const bool remember = args.boolean("rememberSession");
  const auto statuses = co_await manager.connect_token(provider, std::move(token), remember);
  reply_signed_in(call, statuses, provider, "Error interno de estado");
}

void cloud_disconnect(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  const auto provider = call.args().enumeration<cloud::CloudProvider>("provider");
  // A disconnect has nothing to await: the manager returns the new statuses at once, they are
  // announced, and the call replies null.
  announce(call, manager.disconnect(provider));
  call.reply_null();
}

// cloud_list_directory: path, sortBy, sortDir.
Task<void> cloud_list_directory(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  std::string path = args.text("path");
  std::string sort_by = args.text("sortBy");
  std::string sort_dir = args.text("sortDir");
  // The sort field and direction are passed through as the page sent them. The listing is written
  // with the same remote-listing writer that the phone folders use.
  const auto listing =
      co_await manager.list_dir(std::move(path), std::move(sort_by), std::move(sort_dir));
  call.reply(listing, fs::write_remote_listing);
}

// cloud_create_folder: parent, name.
Task<void> cloud_create_folder(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  std::string parent = args.text("parent");
  std::string name = args.text("name");
  // Whatever result the cloud helper returns is handed straight to `call.reply`.
  call.reply(co_await cloud::create_cloud_folder(manager, std::move(parent), std::move(name)));
}

// cloud_rename_entry: path, newName.
Task<void> cloud_rename_entry(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  std::string path = args.text("path");
  std::string new_name = args.text("newName");
  call.reply(co_await cloud::rename_cloud_entry(manager, std::move(path), std::move(new_name)));
}

// cloud_delete_entries: paths.
Task<void> cloud_delete_entries(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  auto paths = call.args().text_list("paths");
  // All the paths go to the helper in one call, so one request can delete several entries.
  call.reply(co_await cloud::delete_cloud_entries(manager, std::move(paths)));
}

// cloud_upload_files: localPaths, destCloudPath.
Task<void> cloud_upload_files(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  auto local_paths = args.text_list("localPaths");
  std::string destination = args.text("destCloudPath");
  const auto uploaded = co_await cloud::upload_to_cloud(
      manager, call.app().drives(), std::move(local_paths), std::move(destination));
  // The reply is the number of uploaded files, written as a bare unsigned 64-bit number.
  call.reply(uploaded, [](json::Writer& writer, std::uint64_t count) { writer.u64(count); });
}

// cloud_open_in_browser: path.
Task<void> cloud_open_in_browser(Call& call) {
  const auto& manager = call.state<CloudManager>("cloudMgr");
  std::string path = call.args().text("path");
  call.reply(co_await cloud::open_cloud_in_browser(manager, std::move(path)));
}

}  // namespace

// Commands that finish without waiting are registered as sync. Those that co_await a cloud request
// are registered as async and return a Task.
void add_cloud_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::async_command;
  using bridge::sync_command;
  table.push_back(sync_command("cloud_get_accounts", cloud_get_accounts));
  table.push_back(async_command("cloud_connect_oauth", cloud_connect_oauth));
  table.push_back(async_command("cloud_connect_token", cloud_connect_token));
  table.push_back(sync_command("cloud_disconnect", cloud_disconnect));
  table.push_back(async_command("cloud_list_directory", cloud_list_directory));
  table.push_back(async_command("cloud_create_folder", cloud_create_folder));
  table.push_back(async_command("cloud_rename_entry", cloud_rename_entry));
  table.push_back(async_command("cloud_delete_entries", cloud_delete_entries));
  table.push_back(async_command("cloud_upload_files", cloud_upload_files));
  table.push_back(async_command("cloud_open_in_browser", cloud_open_in_browser));
}

}  // namespace olvane::app
