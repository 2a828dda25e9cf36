#include "pc_share/share_upload_route.h"

#include <algorithm>
#include <array>
#include <boost/asio/experimental/awaitable_operators.hpp>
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
using namespace boost::asio::experimental::awaitable_operators;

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

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

struct Received {
  std::size_t count = 0;
  std::error_code error;
};

Task<Received> receive_piece(ShareConnection& connection, std::span<char> room,
                             ShareConnection::ProgressClock& progress) {
  Received received;
  received.error = co_await connection.read_exact(room, received.count, progress);
  co_return received;
}

// Hashes the piece, then writes it, on the blocking pool. A slow disk is no
// sign of an idle phone: the piece's end counts as progress.
Task<OsResult<void>> store_piece(int fd, std::string_view piece, mirtal::Sha256Stream& digest,
                                 ShareConnection::ProgressClock& progress) {
  auto stored = co_await runtime::run_blocking([&] {
    digest.update(piece);
    return platform::write_all(fd, piece);
  });
  progress.touch();
  co_return stored;
}

// Exactly `size` body bytes into the file through two buffers: one piece is
// hashed and written while the next is received. The failure text of the
// first short read, read error or write error; what arrived before it is
// stored.
Task<Result<void>> receive_pieces(ShareConnection& connection, int fd, std::uint64_t size,
                                  mirtal::Sha256Stream& digest,
                                  ShareConnection::ProgressClock& progress) {
  std::array<std::vector<char>, 2> buffers{std::vector<char>(kReceiveBytes),
                                           std::vector<char>(kReceiveBytes)};
  const auto room = [&](std::size_t which) {
    return std::span<char>(buffers[which].data(), std::min<std::uint64_t>(size, kReceiveBytes));
  };
  std::size_t current = 0;
  std::size_t asked = room(current).size();
  Received got = co_await receive_piece(connection, room(current), progress);
  for (;;) {
    const std::string_view piece(buffers[current].data(), got.count);
    size -= got.count;
    if (got.error || got.count < asked || size == 0) {
      if (!piece.empty())
        if (const auto stored = co_await store_piece(fd, piece, digest, progress); !stored)
          co_return fail(platform::io_error_text(stored.error()));
      if (got.error) co_return fail(platform::io_error_text(got.error));
      if (got.count < asked) co_return fail(std::string(kClosedEarly));
      co_return Result<void>{};
    }
    current = 1 - current;
    asked = room(current).size();
    auto [stored, next] = co_await (store_piece(fd, piece, digest, progress) &&
                                    receive_piece(connection, room(current), progress));
    if (!stored) co_return fail(platform::io_error_text(stored.error()));
    got = next;
  }
}

// The whole body under one watch of the phone's progress.
Task<Result<void>> receive_body(ShareConnection& connection, int fd, std::uint64_t size,
                                mirtal::Sha256Stream& digest) {
  ShareConnection::ProgressClock progress;
  auto received =
      co_await connection.watch(receive_pieces(connection, fd, size, digest, progress), progress);
  if (!received) co_return fail(platform::io_error_text(ShareConnection::timed_out()));
  co_return std::move(*received);
}

}  // namespace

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
  const Result<void> received = co_await receive_body(connection, file->descriptor(), size, digest);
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
