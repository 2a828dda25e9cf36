#include "pc_share/share_upload_route.h"

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <future>
#include <memory>
#include <vector>

#include "mirtal/sha256_stream.h"
#include "pc_share/path_policy.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_reply.h"
#include "platform/descriptor_io.h"
#include "platform/error_text.h"
#include "platform/incoming_file.h"
#include "platform/windows_path.h"

namespace olvane::pc_share {
namespace {

using runtime::Task;

// Each piece costs two hand-overs between threads.
constexpr std::size_t kReceiveBytes = 1'048'576;
constexpr std::string_view kReadOnly =
    "La PC está en modo Solo lectura. Activa 'Lectura y escritura' en Olvane para subir "
    "archivos.";
constexpr std::string_view kBadSize = "Tamaño de archivo no válido";
constexpr std::string_view kFolderRefused = "Carpeta destino no autorizada";
constexpr std::string_view kClosedEarly = "Conexión cerrada antes de completar subida";

// Gives the received file the first of the name's candidates that nothing
// occupies; the POSIX name taken, or the error of naming it.
OsResult<std::string> place_upload(platform::IncomingFile& file, const std::string& name) {
  for (int number = 0;; ++number) {
    std::string candidate = upload_name_candidate(name, number);
    const auto claimed = file.claim(platform::posix_name(candidate));
    if (claimed) return candidate;
    if (claimed.error() != std::errc::file_exists || number > kUploadNameNumbers)
      return tl::unexpected(claimed.error());
  }
}

// Exactly `size` body bytes into the file, on the connection's receiving
// thread, through two buffers: a piece is hashed and written on the pool
// while the next is received. The failure text of the first short read, read
// error or write error; what arrived before it is stored. A slow disk is no
// sign of an idle phone: each stored piece counts as progress.
Result<void> receive_pieces(ShareConnection& connection, int fd, std::uint64_t size,
                            mirtal::Sha256Stream& digest, const std::stop_token& stop,
                            const boost::asio::thread_pool::executor_type& storer) {
  ShareConnection::ProgressClock progress;
  const std::size_t piece_bytes = std::min<std::uint64_t>(size, kReceiveBytes);
  std::array<std::vector<char>, 2> buffers{std::vector<char>(piece_bytes),
                                           std::vector<char>(piece_bytes)};
  std::future<OsResult<void>> storing;
  const auto stored = [&]() -> OsResult<void> {
    if (!storing.valid()) return {};
    auto result = storing.get();
    progress.touch();
    return result;
  };
  for (std::size_t current = 0;; current = 1 - current) {
    const std::span<char> room(buffers[current].data(), std::min<std::uint64_t>(size, piece_bytes));
    std::size_t count = 0;
    const std::error_code error = connection.read_exact_waiting(room, count, progress, stop);
    if (auto previous = stored(); !previous) return fail(platform::io_error_text(previous.error()));
    const std::string_view piece(buffers[current].data(), count);
    std::promise<OsResult<void>> store;
    storing = store.get_future();
    boost::asio::post(storer, [&digest, fd, piece, store = std::move(store)]() mutable {
      digest.update(piece);
      store.set_value(platform::write_all(fd, piece));
    });
    size -= count;
    if (error || count < room.size() || size == 0) {
      if (auto last = stored(); !last) return fail(platform::io_error_text(last.error()));
      if (error) return fail(platform::io_error_text(error));
      if (count < room.size()) return fail(std::string(kClosedEarly));
      return {};
    }
  }
}

}  // namespace

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

Task<Result<void>> upload_route(RouteContext& context) {
  ShareConnection& connection = context.connection;
  if (!context.config.write_enabled) co_return co_await send_error(connection, 403, kReadOnly);
  const QueryPairs& query = context.request.query;
  const std::string dir = query_param(query, "dir").value_or("");
  const std::string asked_name = query_param(query, "name").value_or("archivo_movil.bin");
  const std::uint64_t size = content_length(context.request).value_or(0);
  if (size == 0 || size > kMaxUploadBytes) co_return co_await send_error(connection, 413, kBadSize);

  const platform::PathMap& drives = context.app.drives();
  const PcShareConfig& config = context.config;
  const auto folder = co_await runtime::run_blocking(
      [&] { return open_allowed(drives, dir, config, platform::OpenKind::kFolder); });
  if (!folder) co_return co_await send_error(connection, 403, kFolderRefused);
  const int folder_fd = folder->fd.get();
  const std::string name = sanitize_upload_name(asked_name);

  // The body goes to a file without a name (a hidden, locked one where the
  // file system has none), so an upload cut by anything, a kill included,
  // leaves nothing in the folder.
  auto created = co_await runtime::run_blocking([&] {
    return platform::IncomingFile::create_in(folder_fd).map([](platform::IncomingFile file) {
      return std::make_unique<platform::IncomingFile>(std::move(file));
    });
  });
  if (!created)
    co_return co_await send_error(
        connection, 500,
        "No se pudo escribir archivo: " + platform::io_error_text(created.error()));
  std::unique_ptr<platform::IncomingFile> file = std::move(*created);

  mirtal::Sha256Stream digest;
  const std::stop_token stop = context.app.runtime().stop_token();
  const auto storer = context.app.runtime().blocking().executor();
  auto receive = [&] {
    return receive_pieces(connection, file->descriptor(), size, digest, stop, storer);
  };
  const Result<void> received = co_await connection.on_receiving_thread(receive);
  // The file is named without waiting for the disk, as a copy in the queue
  // is: the phone is never told it may delete anything. A file system
  // without unnamed files (a network share, a FAT stick) may hold a write
  // error back until its flush, so there the flush comes first and such an
  // error fails the upload.
  const auto placed = co_await runtime::run_blocking([&]() -> Result<std::string> {
    if (!received) return tl::unexpected(received.error());
    if (file->is_hidden())
      if (auto synced = file->sync_file(); !synced)
        return fail(platform::io_error_text(synced.error()));
    auto named = place_upload(*file, name);
    if (!named) return fail(platform::io_error_text(named.error()));
    return std::move(*named);
  });
  co_await runtime::run_blocking([&] { file.reset(); });
  if (!placed) co_return co_await send_error(connection, 500, placed.error().text);

  const std::string final_path = winpath::join(folder->path, *placed);
  log_pc_share(context.app, context.server, "Subido desde móvil",
               *placed + " \u2192 " + folder->path);
  const nlohmann::json body = {{"name", *placed},
                               {"path", final_path},
                               {"sha256", digest.hex_digest()},
                               {"size", size},
                               {"status", "ok"}};
  co_return co_await send_json(connection, 200, body);
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
