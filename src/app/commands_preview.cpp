// Commands of previews and storage analysis.
#include <boost/asio/post.hpp>
#include <string>

#include "app/command_table.h"
#include "bridge/scheme_responders.h"
#include "cloud/cloud_manager.h"
#include "cloud/cloud_path.h"
#include "disk_analyzer/disk_analyzer.h"
#include "disk_analyzer/disk_usage.h"
#include "disk_analyzer/folder_size_scan.h"
#include "duplicates/duplicate_finder.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/phone_preview.h"
#include "platform/text_case.h"
#include "preview/file_hashes.h"
#include "preview/file_preview.h"

namespace olvane::app {
namespace {

using bridge::Call;
using bridge::UnsignedWidth;
using disk_analyzer::DiskAnalyzer;
using runtime::Task;

// The origins the host serves the data schemes at; the desktop shell's table
// when the host has not given one.
bridge::SchemeOrigins scheme_origins(const Call& call) {
  // When the host manages a SchemeOrigins, that table is used, so back-end addresses match the
  // ones the page builds; otherwise the desktop shell's table applies.
  if (auto origins = call.app().states().find<bridge::SchemeOrigins>()) return *origins;
  return bridge::custom_scheme_origins();
}

// Video and audio, which the desktop web view plays only over HTTP.
bool is_media(preview::PreviewKind kind) {
  return kind == preview::PreviewKind::kVideo || kind == preview::PreviewKind::kAudio;
}

// When absent, minSizeBytes defaults to 1024 and maxDepth to 0. The scan runs on the long-job lane
// rather than the default blocking lane.
Task<void> find_duplicate_files(Call& call) {
  auto args = call.args();
  const std::string root = args.text("root");
  const std::uint64_t min_size =
      args.optional_unsigned("minSizeBytes", UnsignedWidth::kU64).value_or(1024);
  const std::uint64_t max_depth =
      args.optional_unsigned("maxDepth", UnsignedWidth::kUsize).value_or(0);
  const platform::PathMap& drives = call.app().drives();
  auto report = co_await runtime::run_blocking(
      [&] { return duplicates::find_duplicates(drives, root, min_size, max_depth); },
      runtime::Lane::kLongJob);
  call.reply(report, duplicates::write_duplicate_report);
}

Task<void> get_file_preview(Call& call) {
  auto& cloud = call.state<cloud::CloudManager>("cloudMgr");
  auto& phone = call.state<mirtal::MirtalManager>("mirtalMgr");
  const std::string path = call.args().text("path");
  if (cloud::parse_cloud_path(path)) {
    auto preview =
        co_await cloud.preview_file(path, scheme_origins(call).origin_of("olvane-cloud"));
    co_return call.reply(preview, preview::write_file_preview);
  }
  const bridge::SchemeOrigins origins = scheme_origins(call);
  // The path is trimmed only for the prefix test; the phone preview receives the untrimmed path.
  if (platform::trim_unicode_whitespace(path).starts_with("mirtal://")) {
    // Phone previews get both the plain origin and the media origin of "olvane-mirtal", because
    // the web view plays video and audio only over HTTP.
    mirtal::PhoneStreamOrigins phone_origins{origins.origin_of("olvane-mirtal"),
                                             origins.media_origin_of("olvane-mirtal")};
    auto preview = co_await mirtal::preview_phone_file(phone, path, std::move(phone_origins));
    co_return call.reply(preview, preview::write_file_preview);
  }
  const platform::PathMap& drives = call.app().drives();
  auto preview = co_await runtime::run_blocking(
      [&] { return preview::preview_local_file(drives, path, origins.origin_of("olvane-file")); });
  // A stream_url is added only for a local video or audio preview, and only when the host supplies
  // a non-empty media origin. Otherwise the preview is sent exactly as preview_local_file returned
  // it.
  if (preview && is_media(preview->kind) && !origins.media_origin.empty())
    preview->stream_url = preview::file_stream_url(origins.media_origin, path);
  call.reply(preview, preview::write_file_preview);
}

Task<void> compute_file_hashes(Call& call) {
  const std::string path = call.args().text("path");
  const platform::PathMap& drives = call.app().drives();
  // The runtime's stop token is copied here and handed to file_hashes along with the path; hashing
  // runs on its own kHashing lane.
  const std::stop_token stop = call.app().runtime().stop_token();
  auto hashes = co_await runtime::run_blocking(
      [&] { return preview::file_hashes(drives, path, stop); }, runtime::Lane::kHashing);
  call.reply(hashes, preview::write_file_hashes);
}

void calculate_folder_sizes(Call& call) {
  DiskAnalyzer& analyzer = call.state<DiskAnalyzer>("analyzer");
  const std::string root = call.args().text("root");
  // The scan ticket is registered before the scan is posted, so its id is already known to the
  // analyzer when the reply below returns it. This lets cancel_folder_size_scan act on it right
  // away.
  const disk_analyzer::ScanTicket ticket = disk_analyzer::register_folder_size_scan(analyzer);
  const bridge::AppHandle app = call.app();
  // The posted lambda outlives this call, so it captures app, root, ticket and analyzer by value.
  // Each progress update is serialized and emitted as a kFolderSizeUpdate event rather than
  // returned.
  boost::asio::post(app.runtime().blocking().executor(runtime::Lane::kLongJob),
                    [app, root, ticket, analyzer] {
                      disk_analyzer::run_folder_size_scan(
                          app.drives(), root, ticket, analyzer,
                          [&app](const disk_analyzer::FolderSizeUpdate& update) {
                            json::Writer writer;
                            disk_analyzer::write_folder_size_update(writer, update);
                            app.emit(bridge::event_name::kFolderSizeUpdate, writer.take());
                          });
                    });
  // The reply carries only the scan id; the sizes themselves arrive later as events.
  json::Writer writer;
  writer.string(ticket.scan_id);
  call.reply_json(std::move(writer));
}

void cancel_folder_size_scan(Call& call) {
  DiskAnalyzer& analyzer = call.state<DiskAnalyzer>("analyzer");
  // The scan is cancelled by the "scanId" that calculate_folder_sizes returned.
  disk_analyzer::cancel_folder_size_scan(analyzer, call.args().text("scanId"));
  call.reply_null();
}

Task<void> analyze_disk_usage(Call& call) {
  (void)call.state<DiskAnalyzer>("analyzer");
  auto args = call.args();
  const std::string root = args.text("root");
  // Unlike in find_duplicate_files, maxDepth is required here: it is read with unsigned_int, which
  // has no default.
  const std::uint64_t max_depth = args.unsigned_int("maxDepth", UnsignedWidth::kUsize);
  const platform::PathMap& drives = call.app().drives();
  auto report = co_await runtime::run_blocking(
      [&] { return disk_analyzer::disk_usage_tree(drives, root, max_depth); },
      runtime::Lane::kLongJob);
  call.reply(report, disk_analyzer::write_disk_usage_report);
}

}  // namespace

void add_preview_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::blocking_command;
  using bridge::sync_command;
  // The handlers that await the blocking pool are registered as blocking commands; the folder-size
  // start and cancel handlers answer at once as sync commands.
  table.push_back(blocking_command("find_duplicate_files", find_duplicate_files));
  table.push_back(blocking_command("get_file_preview", get_file_preview));
  table.push_back(blocking_command("compute_file_hashes", compute_file_hashes));
  table.push_back(sync_command("calculate_folder_sizes", calculate_folder_sizes));
  table.push_back(sync_command("cancel_folder_size_scan", cancel_folder_size_scan));
  table.push_back(blocking_command("analyze_disk_usage", analyze_disk_usage));
}

}  // namespace olvane::app
