/*
 * Downloads phone files into a local folder and, when asked, has the phone free each one
 * afterwards. The destination's Windows path is mapped to a POSIX path and created once per call.
 * Each file is checked against the volume's free space, streamed into an IncomingFile, optionally
 * synced, and given the first free name. Only then is it confirmed to the phone with its SHA-256.
 * File system work runs on the blocking pool, the first failing file ends the call with a partial
 * count, and a status refresh follows when any file was freed.
 */
#include "mirtal/phone_to_pc.h"

#include <nlohmann/json.hpp>

#include "mirtal/download_names.h"
#include "mirtal/mirtal_status.h"
#include "mirtal/partial_transfer.h"
#include "mirtal/phone_api.h"
#include "mirtal/phone_client.h"
#include "platform/entry_create.h"
#include "platform/error_text.h"
#include "platform/incoming_file.h"
#include "platform/path_map.h"
#include "platform/volumes.h"
#include "platform/windows_path.h"

namespace olvane::mirtal {
namespace {

using platform::IncomingFile;

constexpr const char* kNotConnected = "El móvil Mirtal no está conectado";

std::string saving_failed(std::string_view target, std::error_code error) {
  return "Error guardando '" + std::string(target) + "': " + platform::io_error_text(error);
}

// Where one file of the call goes: the folder in both forms.
struct Destination {
  std::string windows;
  std::string posix;
};

Result<Destination> open_destination(const platform::PathMap& drives, const std::string& dir) {
  const auto posix = drives.to_posix(dir);
  // Starts as ENOENT, so a folder that cannot be mapped to a POSIX path fails with the same text
  // as a folder that cannot be created.
  OsResult<void> created = os_error(ENOENT);
  if (posix) created = platform::create_folder_tree(*posix);
  if (!created)
    return fail("No se pudo abrir carpeta destino: " + platform::io_error_text(created.error()));
  return Destination{dir, *posix};
}

// Gives the received file the first free name among `name`, "name (1)", ...
// and returns its Windows path. Runs on the blocking pool.
Result<std::string> claim_free_name(IncomingFile& file, const Destination& destination,
                                    const std::string& name) {
  // Ends only on a successful claim or on an error other than file_exists; each taken name moves
  // on to free_name_candidate with the next n.
  for (unsigned n = 0;; ++n) {
    const std::string candidate = free_name_candidate(name, n);
    const std::string target = winpath::join(destination.windows, candidate);
    auto claimed = file.claim(platform::posix_name(candidate));
    if (claimed) return target;
    if (claimed.error() != std::errc::file_exists)
      return fail(saving_failed(target, claimed.error()));
  }
}

// Refuses, before anything is fetched, a file whose announced size does not
// fit into what the folder's volume still has free (a phone announcing more
// than it could ever hold would otherwise fill the disk). A volume that
// cannot tell its free space lets the file through.
Result<void> check_room(const Destination& destination, const ManifestFile& file) {
  const auto room = platform::available_bytes(destination.posix);
  // For example, 1,000 bytes free and a 1,500-byte file fails; an unknown free space or an exact
  // fit passes.
  if (!room || *room >= file.size_bytes) return {};
  return fail("No hay espacio suficiente en '" + destination.windows + "' para '" + file.name +
              "' (" + std::to_string(file.size_bytes) + " bytes)");
}

struct StoredFile {
  std::string path;  // Windows path
  PhoneDownload download;
};

// One phone file into the folder, under a free name.
runtime::Task<Result<StoredFile>> store_phone_file(const MirtalManager& manager,
                                                   const Destination& destination,
                                                   const std::string& id, bool durable) {
  // The name the failure texts show until the file has its own.
  const auto entry = find_manifest_file(manager, id);
  const std::string planned =
      winpath::join(destination.windows, download_file_name(entry ? entry->name : "archivo"));
  // A file missing from the manifest gets no room check and shows "archivo" in its failure texts
  // until it is named.
  if (entry) {
    auto room = co_await runtime::run_blocking([&] { return check_room(destination, *entry); });
    if (!room) co_return tl::unexpected(std::move(room.error()));
  }
  auto created = co_await runtime::run_blocking([&] {
    // The IncomingFile is held through a unique_ptr, so the sink and the final blocking step both
    // reach one object at a fixed address across the awaits.
    return IncomingFile::create(destination.posix).map([](IncomingFile file) {
      return std::make_unique<IncomingFile>(std::move(file));
    });
  });
  if (!created) co_return fail(saving_failed(planned, created.error()));
  const std::unique_ptr<IncomingFile>& file = *created;

  DownloadSink sink = [&](std::string_view chunk) -> std::optional<std::string> {
    // A write failure is handed back to download_phone_file as the saving text; a successful write
    // returns nullopt.
    if (auto written = file->write(chunk); !written) return saving_failed(planned, written.error());
    return std::nullopt;
  };
  auto download = co_await download_phone_file(manager, id, std::move(sink));
  if (!download) co_return tl::unexpected(std::move(download.error()));

  // The final name comes from the download's file record, not from the manifest entry.
  const std::string name = download_file_name(download->file.name);
  auto stored = co_await runtime::run_blocking([&]() -> Result<std::string> {
    // durable is free_from_phone: the data is synced before naming and the folder after, so the
    // file is on disk before the phone is asked to delete it.
    if (durable)
      if (auto synced = file->sync_file(); !synced)
        return fail(saving_failed(planned, synced.error()));
    auto path = claim_free_name(*file, destination, name);
    if (path && durable)
      if (auto synced = file->sync_folder(); !synced)
        return fail(saving_failed(*path, synced.error()));
    return path;
  });
  if (!stored) co_return tl::unexpected(std::move(stored.error()));
  co_return StoredFile{std::move(*stored), std::move(*download)};
}

// Tells the phone that the file is safe on the PC; true when it agreed.
runtime::Task<bool> confirm_offload(const MirtalManager& manager, const MirtalSession& session,
                                    const StoredFile& stored) {
  // pcDestination is the Windows path the file was claimed under, and sha256 is the digest the
  // download reported.
  const nlohmann::json body = {{"freeFromPhone", true},
                               {"id", stored.download.file.id},
                               {"pcDestination", stored.path},
                               {"sha256", stored.download.sha256},
                               {"transport", session.transport}};
  net::HttpRequest request =
      phone_request("POST", session.base_url, "/api/confirm-offload", session.pin);
  request.headers.emplace_back("Content-Type", "application/json");
  // The replace handler makes dump substitute invalid UTF-8 in these strings instead of throwing.
  request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const auto response = co_await manager.http->send(std::move(request));
  // A transport failure or a non-success status counts only as "not freed"; it never fails the
  // call.
  co_return response && response->is_success();
}

}  // namespace

// Writes the three counters as one JSON object.
void write_download_result(json::Writer& writer, const MirtalDownloadResult& result) {
  writer.begin_object();
  writer.key("transferred").u64(result.transferred);
  writer.key("freed").u64(result.freed);
  writer.key("skipped").u64(result.skipped);
  writer.end_object();
}

runtime::Task<Result<MirtalDownloadResult>> mirtal_download_to_local(MirtalManager manager,
                                                                     bridge::AppHandle app,
                                                                     std::vector<std::string> paths,
                                                                     std::string dest_dir,
                                                                     bool free_from_phone) {
  // The session is copied once, and every confirmation of this call uses that copy.
  const auto session = clone_session(manager);
  if (!session) co_return fail(kNotConnected);
  const auto destination =
      co_await runtime::run_blocking([&] { return open_destination(app.drives(), dest_dir); });
  if (!destination) co_return tl::unexpected(destination.error());

  const std::uint64_t files = count_phone_files(paths);
  MirtalDownloadResult result;
  for (const std::string& path : paths) {
    const auto id = parse_phone_file_id(path);
    if (!id) {
      // Paths that are not phone file paths are counted as skipped, not as failures.
      ++result.skipped;
      continue;
    }
    auto stored = co_await store_phone_file(manager, *destination, *id, free_from_phone);
    if (!stored)
      co_return fail(
          partial_transfer_failure(result.transferred, files, std::move(stored.error().text)));
    ++result.transferred;
    // freed counts only files the phone agreed to free; a refusal still leaves the file counted as
    // transferred.
    if (free_from_phone && co_await confirm_offload(manager, *session, *stored)) ++result.freed;
  }
  // The phone's manifest and status are refreshed only when some file was freed.
  if (result.freed > 0) co_await refresh_phone_status(manager, app);
  co_return result;
}

runtime::Task<void> refresh_phone_status(MirtalManager manager, bridge::AppHandle app) {
  (void)co_await fetch_manifest(manager);
  emit_mirtal_status(app, build_mirtal_status(manager, false));
}

}  // namespace olvane::mirtal
