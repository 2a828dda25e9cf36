#include "pc_share/share_upload_route.h"

#include <algorithm>
#include <array>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <vector>

#include "mirtal/sha256_stream.h"
#include "pc_share/path_policy.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_reply.h"
#include "platform/descriptor_io.h"
#include "platform/entry_at.h"
#include "platform/error_text.h"
#include "platform/random.h"
#include "platform/windows_path.h"

namespace olvane::pc_share {
namespace {

using runtime::Task;
using namespace boost::asio::experimental::awaitable_operators;

// Each piece costs two hand-overs between threads.
constexpr std::size_t kReceiveBytes = 524'288;
constexpr std::string_view kReadOnly =
    "La PC está en modo Solo lectura. Activa 'Lectura y escritura' en Olvane para subir "
    "archivos.";
constexpr std::string_view kBadSize = "Tamaño de archivo no válido";
constexpr std::string_view kFolderRefused = "Carpeta destino no autorizada";
constexpr std::string_view kClosedEarly = "Conexión cerrada antes de completar subida";

// The temporary file of one upload, removed when it is dropped unless it was
// renamed into place: a failed or abandoned upload leaves nothing behind.
class TemporaryUpload {
 public:
  TemporaryUpload(int folder_fd, std::string name)
      : folder_fd_(folder_fd), name_(std::move(name)) {}
  ~TemporaryUpload() {
    if (!placed_) platform::remove_file_at(folder_fd_, name_);
  }
  TemporaryUpload(const TemporaryUpload&) = delete;
  TemporaryUpload& operator=(const TemporaryUpload&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }
  void placed() { placed_ = true; }
  // Blocks (blocking pool).
  void remove() {
    platform::remove_file_at(folder_fd_, name_);
    placed_ = true;
  }

 private:
  int folder_fd_;
  std::string name_;
  bool placed_ = false;
};

// Renames the temporary file onto the first of the name's candidates that
// nothing occupies; the POSIX name taken, or the rename's error.
OsResult<std::string> place_upload(int folder_fd, const std::string& temporary,
                                   const std::string& name) {
  for (int number = 0;; ++number) {
    std::string candidate = upload_name_candidate(name, number);
    const auto renamed =
        platform::rename_no_replace_at(folder_fd, temporary, platform::posix_name(candidate));
    if (renamed) return candidate;
    if (renamed.error() != std::errc::file_exists || number > kUploadNameNumbers)
      return tl::unexpected(renamed.error());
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

Task<Received> receive_piece(ShareConnection& connection, std::span<char> room) {
  Received received;
  received.error = co_await connection.read_exact(room, received.count);
  co_return received;
}

// Hashes the piece, then writes it, on the blocking pool.
Task<OsResult<void>> store_piece(int fd, std::string_view piece, mirtal::Sha256Stream& digest) {
  co_return co_await runtime::run_blocking([&] {
    digest.update(piece);
    return platform::write_all(fd, piece);
  });
}

// Exactly `size` body bytes into the file through two buffers: one piece is
// hashed and written while the next is received. The failure text of the
// first short read, read error or write error; what arrived before it is
// stored.
Task<Result<void>> receive_body(ShareConnection& connection, int fd, std::uint64_t size,
                                mirtal::Sha256Stream& digest) {
  std::array<std::vector<char>, 2> buffers{std::vector<char>(kReceiveBytes),
                                           std::vector<char>(kReceiveBytes)};
  const auto room = [&](std::size_t which) {
    return std::span<char>(buffers[which].data(), std::min<std::uint64_t>(size, kReceiveBytes));
  };
  std::size_t current = 0;
  std::size_t asked = room(current).size();
  Received got = co_await receive_piece(connection, room(current));
  for (;;) {
    const std::string_view piece(buffers[current].data(), got.count);
    size -= got.count;
    if (got.error || got.count < asked || size == 0) {
      if (!piece.empty())
        if (const auto stored = co_await store_piece(fd, piece, digest); !stored)
          co_return fail(platform::io_error_text(stored.error()));
      if (got.error) co_return fail(platform::io_error_text(got.error));
      if (got.count < asked) co_return fail(std::string(kClosedEarly));
      co_return Result<void>{};
    }
    current = 1 - current;
    asked = room(current).size();
    auto [stored, next] =
        co_await (store_piece(fd, piece, digest) && receive_piece(connection, room(current)));
    if (!stored) co_return fail(platform::io_error_text(stored.error()));
    got = next;
  }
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

  const std::string temporary_name =
      ".olvane_up_" + platform::random_token().substr(0, 32) + ".tmp";
  auto created = co_await runtime::run_blocking(
      [&] { return platform::create_private_file_at(folder_fd, temporary_name); });
  if (!created)
    co_return co_await send_error(
        connection, 500,
        "No se pudo escribir archivo: " + platform::io_error_text(created.error()));
  TemporaryUpload temporary(folder_fd, temporary_name);

  mirtal::Sha256Stream digest;
  const Result<void> received = co_await receive_body(connection, created->get(), size, digest);
  const auto closed = co_await runtime::run_blocking([&]() -> OsResult<void> {
    if (auto moded = platform::give_default_file_mode(created->get()); !moded) return moded;
    return platform::close_reporting(std::move(*created));
  });
  const auto placed = co_await runtime::run_blocking([&]() -> Result<std::string> {
    if (!received) return tl::unexpected(received.error());
    if (!closed) return fail(platform::io_error_text(closed.error()));
    auto renamed = place_upload(folder_fd, temporary.name(), name);
    if (!renamed) return fail(platform::io_error_text(renamed.error()));
    temporary.placed();
    return std::move(*renamed);
  });
  if (!placed) {
    co_await runtime::run_blocking([&] { temporary.remove(); });
    co_return co_await send_error(connection, 500, placed.error().text);
  }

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
