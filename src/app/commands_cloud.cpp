// Commands of the cloud drives.
#include "app/command_table.h"
#include "cloud/cloud_manager.h"
#include "cloud/cloud_oauth_config.h"
#include "cloud/cloud_provider.h"

namespace olvane::app {
namespace {

using bridge::Call;
using cloud::CloudManager;
using runtime::Task;

void cloud_get_accounts(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  reply_not_available(call);
}

Task<void> cloud_connect_oauth(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  (void)call.args().record<cloud::CloudOAuthConfig>("config");
  reply_not_available(call);
  co_return;
}

Task<void> cloud_connect_token(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  (void)args.enumeration<cloud::CloudProvider>("provider");
  (void)args.text("accessToken");
  (void)args.boolean("rememberSession");
  reply_not_available(call);
  co_return;
}

void cloud_disconnect(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  (void)call.args().enumeration<cloud::CloudProvider>("provider");
  reply_not_available(call);
}

// cloud_list_directory: path, sortBy, sortDir.
Task<void> cloud_list_directory(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  (void)args.text("path");
  (void)args.text("sortBy");
  (void)args.text("sortDir");
  reply_not_available(call);
  co_return;
}

Task<void> cloud_create_folder(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  (void)args.text("parent");
  (void)args.text("name");
  reply_not_available(call);
  co_return;
}

Task<void> cloud_rename_entry(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  (void)args.text("path");
  (void)args.text("newName");
  reply_not_available(call);
  co_return;
}

Task<void> cloud_delete_entries(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  (void)call.args().text_list("paths");
  reply_not_available(call);
  co_return;
}

Task<void> cloud_upload_files(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  auto args = call.args();
  (void)args.text_list("localPaths");
  (void)args.text("destCloudPath");
  reply_not_available(call);
  co_return;
}

Task<void> cloud_open_in_browser(Call& call) {
  (void)call.state<CloudManager>("cloudMgr");
  (void)call.args().text("path");
  reply_not_available(call);
  co_return;
}

}  // namespace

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
