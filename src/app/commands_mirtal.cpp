// Commands of the phone companion.
#include "app/command_table.h"
#include "cloud/cloud_manager.h"
#include "fs/dir_listing.h"
#include "mirtal/mirtal_connect_request.h"
#include "mirtal/mirtal_connection.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/mirtal_status.h"
#include "mirtal/pc_to_phone.h"
#include "mirtal/phone_folders.h"
#include "mirtal/phone_to_cloud.h"
#include "mirtal/phone_to_pc.h"
#include "pc_share/pc_share_server.h"

namespace olvane::app {
namespace {

using bridge::Call;
using mirtal::MirtalManager;
using pc_share::PcShareServer;
using runtime::Task;

Task<void> mirtal_get_status(Call& call) {
  const MirtalManager& manager = call.state<MirtalManager>("mirtalMgr");
  // `scanUsb` is optional and defaults to false, so a plain status call skips the USB scan.
  const bool scan_usb = call.args().optional_boolean("scanUsb").value_or(false);
  const auto status = co_await runtime::run_blocking(
      [&] { return mirtal::build_mirtal_status(manager, scan_usb); });
  json::Writer writer;
  mirtal::write_mirtal_status(writer, status);
  call.reply_json(std::move(writer));
}

Task<void> mirtal_connect(Call& call) {
  const MirtalManager& manager = call.state<MirtalManager>("mirtalMgr");
  (void)call.state<PcShareServer>("pcShare");
  auto request = call.args().record<mirtal::MirtalConnectRequest>("request");
  // The app handle is passed so the connection can reach the rest of the application. The reply is
  // the new status or the error.
  const auto status = co_await mirtal::mirtal_connect(manager, std::move(request), call.app());
  call.reply(status, mirtal::write_mirtal_status);
}

void mirtal_disconnect(Call& call) {
  const MirtalManager& manager = call.state<MirtalManager>("mirtalMgr");
  (void)call.state<PcShareServer>("pcShare");
  // The disconnect completes before the null reply is sent.
  mirtal::mirtal_disconnect(manager, call.app());
  call.reply_null();
}

Task<void> mirtal_list_directory(Call& call) {
  const MirtalManager& manager = call.state<MirtalManager>("mirtalMgr");
  auto args = call.args();
  std::string path = args.text("path");
  std::string sort_by = args.text("sortBy");
  std::string sort_dir = args.text("sortDir");
  // Unlike `scanUsb`, `forceRefresh` is required here, so every call must send it.
  const bool force_refresh = args.boolean("forceRefresh");
  const auto listing = co_await mirtal::list_phone_folder(
      manager, std::move(path), std::move(sort_by), std::move(sort_dir), force_refresh);
  // The phone listing is written in the same remote-listing form as a cloud folder.
  call.reply(listing, fs::write_remote_listing);
}

Task<void> mirtal_download_to_local(Call& call) {
  const MirtalManager& manager = call.state<MirtalManager>("mirtalMgr");
  auto args = call.args();
  auto paths = args.text_list("paths");
  std::string dest_dir = args.text("destDir");
  // With `freeFromPhone` set, the helper is asked to free the downloaded files from the phone once
  // they are copied.
  const bool free_from_phone = args.boolean("freeFromPhone");
  const auto result = co_await mirtal::mirtal_download_to_local(
      manager, call.app(), std::move(paths), std::move(dest_dir), free_from_phone);
  // The download result is written with `write_download_result`.
  call.reply(result, mirtal::write_download_result);
}

Task<void> mirtal_upload_to_phone(Call& call) {
  const MirtalManager& manager = call.state<MirtalManager>("mirtalMgr");
  auto local_paths = call.args().text_list("localPaths");
  const auto count =
      co_await mirtal::mirtal_upload_to_phone(manager, call.app(), std::move(local_paths));
  // The reply is the count of files sent, as a bare unsigned number.
  call.reply(count, [](json::Writer& writer, std::uint64_t sent) { writer.u64(sent); });
}

Task<void> mirtal_transfer_to_cloud(Call& call) {
  const MirtalManager& manager = call.state<MirtalManager>("mirtalMgr");
  // The cloud manager is needed along with the phone manager because files go from phone to cloud.
  const cloud::CloudManager& cloud = call.state<cloud::CloudManager>("cloudMgr");
  auto args = call.args();
  auto phone_paths = args.text_list("phonePaths");
  std::string dest_cloud_path = args.text("destCloudPath");
  const auto count = co_await mirtal::mirtal_transfer_to_cloud(
      manager, cloud, std::move(phone_paths), std::move(dest_cloud_path));
  call.reply(count, [](json::Writer& writer, std::uint64_t sent) { writer.u64(sent); });
}

}  // namespace

// The status and the local download are registered as blocking, the disconnect as sync, and the
// remaining coroutines as async.
void add_mirtal_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::async_command;
  using bridge::blocking_command;
  using bridge::sync_command;
  table.push_back(blocking_command("mirtal_get_status", mirtal_get_status));
  table.push_back(async_command("mirtal_connect", mirtal_connect));
  table.push_back(sync_command("mirtal_disconnect", mirtal_disconnect));
  table.push_back(async_command("mirtal_list_directory", mirtal_list_directory));
  table.push_back(blocking_command("mirtal_download_to_local", mirtal_download_to_local));
  table.push_back(async_command("mirtal_upload_to_phone", mirtal_upload_to_phone));
  table.push_back(async_command("mirtal_transfer_to_cloud", mirtal_transfer_to_cloud));
}

}  // namespace olvane::app
