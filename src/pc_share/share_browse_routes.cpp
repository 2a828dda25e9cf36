#include "pc_share/share_browse_routes.h"

#include "cloud/cloud_path.h"
#include "cloud/cloud_provider.h"
#include "fs/dir_listing.h"
#include "fs/file_entry_json.h"
#include "pc_share/path_policy.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_reply.h"
#include "platform/file_stat.h"
#include "platform/text_case.h"
#include "platform/windows_path.h"

namespace olvane::pc_share {
namespace {

using runtime::Task;

// The size a folder's own entry may have (st_size, in bytes of directory
// records) for its listing to be read without leaving the connection's
// thread: a few hundred entries on ext4, more on tmpfs and btrfs.
constexpr off_t kInlineFolderBytes = 16 * 1024;

bool is_blank(std::string_view text) { return platform::trim_unicode_whitespace(text).empty(); }

void add_drive_scope_roots(const platform::PathMap& drives, std::vector<PcRoot>& roots) {
  const fs::SystemInfo info = fs::system_info(drives);
  for (const fs::QuickAccessItem& item : info.quick_access) {
    if (item.id == "home" || platform::ascii_lower(item.path) == "olvane://home") continue;
    roots.push_back({"qa-" + item.id, item.name, item.path, item.path, "quick", 0, 0, 0});
  }
  for (const fs::DriveInfo& drive : info.drives) {
    if (drive.total_bytes == 0 || is_blank(drive.fs_type)) continue;
    const std::string label = is_blank(drive.label) ? "Disco (" + drive.letter + ")"
                                                    : drive.label + " (" + drive.letter + ")";
    roots.push_back({"drv-" + drive.letter, label, drive.fs_type + " \u00B7 " + drive.path,
                     drive.path, "drive", drive.total_bytes, drive.used_bytes, drive.free_bytes});
  }
}

void add_folder_scope_roots(const platform::PathMap& drives, const PcShareConfig& config,
                            std::vector<PcRoot>& roots) {
  for (std::size_t number = 0; number < config.allowed_folders.size(); ++number) {
    const std::string& folder = config.allowed_folders[number];
    const auto posix = drives.to_posix(folder);
    if (!posix || !platform::stat_path(*posix, platform::FollowLinks::kYes)) continue;
    const auto name = winpath::file_name(folder);
    const std::string label = name && !name->empty() ? std::string(*name) : folder;
    roots.push_back({"custom-" + std::to_string(number), label, folder, folder, "folder", 0, 0, 0});
  }
}

// The drives of the connected accounts whose token has not expired.
void add_cloud_roots(const std::vector<cloud::CloudAccountStatus>& accounts,
                     std::vector<PcRoot>& roots) {
  for (const cloud::CloudAccountStatus& account : accounts) {
    if (!account.connected || account.token_expired) continue;
    const bool drive = account.provider == cloud::CloudProvider::kGdrive;
    const std::uint64_t free =
        account.total_bytes > account.used_bytes ? account.total_bytes - account.used_bytes : 0;
    roots.push_back({drive ? "cloud-gdrive" : "cloud-onedrive",
                     drive ? "Google Drive (vía PC)" : "OneDrive (vía PC)",
                     account.email.value_or("Solo RAM en PC"),
                     drive ? "gdrive://root" : "onedrive://root", "cloud", account.total_bytes,
                     account.used_bytes, free});
  }
}

nlohmann::json root_to_json(const PcRoot& root) {
  return {{"id", root.id},
          {"label", root.label},
          {"subtitle", root.subtitle},
          {"path", root.path},
          {"kind", root.kind},
          {"total_bytes", root.total_bytes},
          {"used_bytes", root.used_bytes},
          {"free_bytes", root.free_bytes}};
}

// The listing reply, written straight out (a folder may hold many entries);
// members sorted by name. The totals are the folder's, counted before any
// entry was dropped.
PcReply list_reply(const fs::DirListing& listing, bool write_enabled) {
  json::Writer writer;
  writer.reserve(256 + listing.entries.size() * 320);
  writer.begin_object().key("entries");
  fs::write_file_entries_sorted(writer, listing.entries);
  writer.key("parent").optional_string(listing.parent);
  writer.key("path").string(listing.path);
  writer.key("totalDirs").u64(listing.total_dirs);
  writer.key("totalFiles").u64(listing.total_files);
  writer.key("writeEnabled").boolean(write_enabled);
  writer.end_object();
  return {200, "OK", "application/json; charset=utf-8", writer.take(), {}};
}

}  // namespace

std::vector<PcRoot> build_pc_roots(const platform::PathMap& drives, const PcShareConfig& config,
                                   const std::vector<cloud::CloudAccountStatus>& accounts) {
  std::vector<PcRoot> roots;
  if (config.scope_mode == "custom_folders")
    add_folder_scope_roots(drives, config, roots);
  else
    add_drive_scope_roots(drives, roots);
  if (config.include_cloud) add_cloud_roots(accounts, roots);
  return roots;
}

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

Task<Result<void>> roots_route(RouteContext& context) {
  const platform::PathMap& drives = context.app.drives();
  const PcShareConfig& config = context.config;
  const std::vector<cloud::CloudAccountStatus> accounts = context.server.cloud.account_statuses();
  const std::vector<PcRoot> roots =
      co_await runtime::run_blocking([&] { return build_pc_roots(drives, config, accounts); });
  log_pc_share(context.app, context.server, "Móvil conectado",
               "Consultó " + std::to_string(roots.size()) + " ubicaciones de la PC");
  nlohmann::json list = nlohmann::json::array();
  for (const PcRoot& root : roots) list.push_back(root_to_json(root));
  const nlohmann::json body = {
      {"pcName", pc_name()}, {"roots", std::move(list)}, {"writeEnabled", config.write_enabled}};
  co_return co_await send_json(context.connection, 200, body);
}

Task<Result<void>> list_route(RouteContext& context) {
  const QueryPairs& query = context.request.query;
  const std::string path = query_param(query, "path").value_or("");
  const std::string sort = query_param(query, "sort").value_or("name");
  const std::string dir = query_param(query, "dir").value_or("asc");
  if (const auto cloud = cloud::parse_cloud_path(path)) {
    if (!context.config.include_cloud)
      co_return co_await send_error(context.connection, 403,
                                    "Acceso a la nube desde móvil desactivado");
    auto remote = co_await context.server.cloud.list_dir(path, sort, dir);
    if (!remote) co_return co_await send_error(context.connection, 502, remote.error().text);
    // The phone sees every cloud entry, and never writes there through the PC.
    PcReply reply = list_reply(remote->listing, false);
    co_return co_await write_response(context.connection, reply);
  }
  const platform::PathMap& drives = context.app.drives();
  const PcShareConfig& config = context.config;
  // The folder is opened and checked where it really is; the listing reads
  // that open folder, never its path again, and what it shows is held to the
  // deny-list and the rules of private files, on the metadata it read anyway.
  auto folder = open_allowed(drives, path, config, platform::OpenKind::kFolder);
  if (!folder) co_return co_await send_error(context.connection, 403, folder.error().text);
  const auto withheld = [&](const fs::FileEntry& entry, const platform::DirEntry& item) {
    return is_protected_entry(*folder, entry, item);
  };
  const auto read = [&]() -> Result<fs::DirListing> {
    return fs::list_open_directory(folder->fd.get(), folder->path, false, sort, dir, withheld);
  };
  // A small folder is read on the connection's own thread: the trip to the
  // blocking pool and back costs more than the read itself.
  Result<fs::DirListing> listing = fail(std::string());
  if (folder->info.st_size <= kInlineFolderBytes)
    listing = read();
  else
    listing = co_await runtime::run_blocking(read);
  if (!listing) co_return co_await send_error(context.connection, 500, listing.error().text);
  PcReply reply = list_reply(*listing, config.write_enabled);
  co_return co_await write_response(context.connection, reply);
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
