/*
 * Uploads local files to the phone one at a time. The paths are first filtered to regular files.
 * Each one is then opened on the blocking pool and streamed as the body of a restore request, and
 * the count of accepted files grows until the first failure ends the run. The manifest and the
 * status are refreshed only after every file went through.
 */
#include "mirtal/pc_to_phone.h"

#include "mirtal/partial_transfer.h"
#include "mirtal/phone_client.h"
#include "mirtal/phone_to_pc.h"
#include "platform/error_text.h"
#include "platform/file_stat.h"
#include "platform/path_map.h"
#include "platform/readable_file.h"
#include "platform/utf8.h"
#include "preview/preview_tables.h"

namespace olvane::mirtal {
namespace {

using platform::ReadableFile;

// name is the display form sent in the query; posix is the path that is opened.
struct LocalFile {
  std::string name;  // as the phone is told it
  std::string posix;
};

// The regular file a path names, or none for anything to pass over.
std::optional<LocalFile> regular_file(const platform::PathMap& drives, const std::string& path) {
  // Paths the drive map cannot convert are passed over, as are missing paths and anything that is
  // not a regular file once links are followed.
  auto posix = drives.to_posix(path);
  if (!posix) return std::nullopt;
  const auto stat = platform::stat_path(*posix, platform::FollowLinks::kYes);
  if (!stat || stat->kind != platform::FileKind::kFile) return std::nullopt;
  // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path becomes the base
  // name.
  const std::string base = posix->substr(posix->rfind('/') + 1);
  return LocalFile{platform::display_name(base), std::move(*posix)};
}

std::string unreadable(const std::string& name, const std::string& reason) {
  return "No se pudo leer '" + name + "': " + reason;
}

// Sends one file; a failure is the call's text.
runtime::Task<Result<void>> send_file(const MirtalManager& manager, const MirtalSession& session,
                                      const LocalFile& local) {
  // Opening blocks, so it runs on the blocking pool. The body callback reaches the reader by
  // reference through opened, which lives in the coroutine frame until the send completes.
  auto opened = co_await runtime::run_blocking([&] {
    return ReadableFile::open(local.posix).map([](ReadableFile file) {
      return std::make_unique<ReadableFile>(std::move(file));
    });
  });
  if (!opened) co_return fail(unreadable(local.name, platform::io_error_text(opened.error())));
  const std::unique_ptr<ReadableFile>& file = *opened;
  const auto size = file->size();
  if (!size) co_return fail(unreadable(local.name, platform::io_error_text(size.error())));

  std::optional<std::string> read_failure;
  net::StreamedBody body{
      *size, [&](char* buffer, std::size_t wanted) -> tl::expected<std::size_t, std::string> {
        auto read = file->read_some(buffer, wanted);
        if (read && *read > 0) return *read;
        read_failure = unreadable(local.name, read ? "el archivo se acortó mientras se enviaba"
                                                   : platform::io_error_text(read.error()));
        return tl::unexpected(*read_failure);
      }};
  net::HttpRequest request =
      phone_request("POST", session.base_url,
                    "/api/restore?name=" + preview::percent_encode_all(local.name), session.pin);
  request.body = std::move(body);
  const auto response = co_await manager.http->send(std::move(request));
  // A read failure takes precedence over the response's own error, so the text names the file and
  // the cause.
  if (read_failure) co_return fail(std::move(*read_failure));
  if (!response)
    co_return fail("Error enviando '" + local.name + "' al móvil: " + response.error());
  if (!response->is_success())
    co_return fail("El móvil rechazó '" + local.name +
                   "': " + platform::sanitize_utf8(response->body));
  co_return Result<void>{};
}

}  // namespace

runtime::Task<Result<std::uint64_t>> mirtal_upload_to_phone(MirtalManager manager,
                                                            bridge::AppHandle app,
                                                            std::vector<std::string> local_paths) {
  const auto session = clone_session(manager);
  if (!session) co_return fail("El móvil Mirtal no está conectado");
  std::vector<LocalFile> files;
  // The total in partial-failure texts is the number of regular files, not the number of paths
  // given.
  for (const std::string& path : local_paths)
    if (auto local = regular_file(app.drives(), path)) files.push_back(std::move(*local));
  std::uint64_t count = 0;
  for (const LocalFile& local : files) {
    auto sent = co_await send_file(manager, *session, local);
    if (!sent)
      co_return fail(partial_transfer_failure(count, files.size(), std::move(sent.error().text)));
    ++count;
  }
  co_await refresh_phone_status(manager, app);
  co_return count;
}

}  // namespace olvane::mirtal
