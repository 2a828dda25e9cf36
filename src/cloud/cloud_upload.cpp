// Uploading local files into a cloud folder, each streamed from disk.
#include <variant>

#include "cloud/cloud_item_fields.h"
#include "cloud/cloud_item_requests.h"
#include "cloud/cloud_items.h"
#include "cloud/cloud_path.h"
#include "cloud/cloud_upload_request.h"
#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/mime_types.h"

namespace olvane::cloud {
namespace {

// A local file ready to send, or why not: skipped (nothing to send) or a
// failure text.
struct OpenedUpload {
  // Neither file nor failure set means the path is skipped and nothing is sent for it.
  std::string name;
  std::optional<platform::ReadableFile> file;
  std::optional<std::string> failure;
};

// The final component as shown (bad bytes as U+FFFD); "archivo" for none.
std::string upload_name(const std::string& posix_path) {
  // Trailing slashes are dropped, but a lone "/" is kept. So "/a/b//" gives "b", while "/" leaves
  // an empty last part and yields "archivo".
  std::string_view rest = posix_path;
  while (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
  const auto slash = rest.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  return last.empty() ? std::string("archivo") : platform::display_name(last);
}

// Blocks on the file system.
OpenedUpload open_upload(const platform::PathMap& drives, const std::string& path) {
  OpenedUpload opened;
  // A path the drive map cannot translate is skipped silently. So is one that, after following
  // links, is not a regular file.
  const std::optional<std::string> posix = drives.to_posix(path);
  if (!posix) return opened;
  const auto stat = platform::stat_path(*posix, platform::FollowLinks::kYes);
  if (!stat || stat->kind != platform::FileKind::kFile) return opened;
  opened.name = upload_name(*posix);
  auto file = platform::ReadableFile::open(*posix);
  // Only a regular file that exists but cannot be opened produces a failure text.
  if (!file)
    opened.failure =
        "No se pudo leer '" + opened.name + "': " + platform::io_error_text(file.error());
  else
    opened.file.emplace(std::move(*file));
  return opened;
}

}  // namespace

runtime::Task<Result<std::uint64_t>> upload_to_cloud(const CloudManager& manager,
                                                     platform::PathMap drives,
                                                     std::vector<std::string> local_paths,
                                                     std::string destination) {
  const std::optional<CloudLocation> folder = parse_cloud_path(destination);
  if (!folder) co_return fail("Destino en la nube inválido");
  // One token is fetched up front and used for every file in the batch.
  const Result<std::string> token = co_await manager.access_token(folder->provider);
  if (!token) co_return tl::unexpected(token.error());
  const bool drive = folder->provider == CloudProvider::kGdrive;
  const std::string where = drive ? "' a Drive: " : "' a OneDrive: ";
  const std::string refused = drive ? "Google Drive rechazó subida: " : "OneDrive rechazó subida: ";

  std::uint64_t uploaded = 0;
  // Files go one at a time in the given order. The first failure ends the batch with its text, and
  // the files already sent stay uploaded.
  for (const std::string& path : local_paths) {
    auto open = [&] { return open_upload(drives, path); };
    // open_upload blocks on the disk, so it runs through run_blocking rather than on the
    // coroutine's thread.
    OpenedUpload opened = co_await runtime::run_blocking(open);
    if (opened.failure) co_return fail(std::move(*opened.failure));
    if (!opened.file) continue;
    // The MIME type comes from the lower-cased extension of the shown name, not of the local path.
    const std::string mime = platform::mime_type_for_extension(file_extension_lower(opened.name));
    UploadContent content(std::move(*opened.file));
    auto request = drive ? build_drive_multipart(*manager.endpoints, folder->item_id, opened.name,
                                                 mime, std::move(content))
                         : build_onedrive_put(*manager.endpoints, folder->item_id, opened.name,
                                              mime, std::move(content));
    if (!request) co_return fail("Error subiendo '" + opened.name + where + request.error());
    const net::HttpResult reply =
        co_await manager.http->send(authorized(std::move(*request), *token));
    if (!reply) co_return fail("Error subiendo '" + opened.name + where + reply.error());
    // A refused upload reports only the provider and the status text, not the file's name.
    if (!reply->is_success()) co_return fail(refused + net::status_text(reply->status));
    ++uploaded;
  }
  // Counts only files answered with a success status, so skipped paths make it smaller than
  // local_paths.size().
  co_return uploaded;
}

}  // namespace olvane::cloud
