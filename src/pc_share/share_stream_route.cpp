/*
 * Serves file bytes over a share connection. The route sends cloud paths to the in-memory copy the
 * cloud drives hold, and opens local paths once through the path policy. For a local file,
 * stream_file writes either a 206 head for a requested range or a 200 head that may carry the
 * SHA-256, and send_bytes then streams the body. Every local read goes through that one descriptor
 * at explicit offsets on the blocking pool, so the coroutine never waits on the disk. Hashing runs
 * on the hashing lane before the head is written, because the digest travels in a header.
 */
#include "pc_share/share_stream_route.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <vector>

#include "cloud/cloud_manager.h"
#include "cloud/cloud_path.h"
#include "fs/file_entry.h"
#include "mirtal/sha256_stream.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_reply.h"
#include "platform/descriptor_io.h"
#include "platform/error_text.h"
#include "platform/mime_types.h"
#include "platform/windows_path.h"

namespace olvane::pc_share {
namespace {

using runtime::Task;
using namespace boost::asio::experimental::awaitable_operators;

// Each piece costs two hand-overs between threads, so pieces are larger than
// a TLS record by far.
constexpr std::size_t kCopyBytes = 524'288;
// hash_file_sha256 reads 256 KiB at a time inside one blocking call, so its pieces cost no
// hand-overs between threads.
constexpr std::size_t kHashReadBytes = 262'144;
constexpr std::string_view kFileNotFound = "Archivo no encontrado";
constexpr std::string_view kFileEndedEarly = "El archivo terminó antes de lo anunciado";

std::string content_type_of(std::string_view path) {
  return platform::mime_type_for_extension(fs::lowercase_extension(path, false));
}

std::string whole_file_head(std::string_view type, std::uint64_t size,
                            const std::optional<std::string>& hash) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: ";
  head += type;
  head += "\r\nAccept-Ranges: bytes\r\nContent-Length: " + std::to_string(size) + "\r\n";
  if (hash) head += "X-File-SHA256: " + *hash + "\r\n";
  head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  return head;
}

// Content-Length is the inclusive span: bytes 100-199 of a 1000-byte file give Content-Length 100
// and Content-Range bytes 100-199/1000.
std::string range_head(std::string_view type, const ByteRange& range, std::uint64_t size) {
  std::string head = "HTTP/1.1 206 Partial Content\r\nContent-Type: ";
  head += type;
  head += "\r\nAccept-Ranges: bytes\r\nContent-Length: " +
          std::to_string(range.last - range.first + 1) + "\r\nContent-Range: bytes " +
          std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
          std::to_string(size) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  return head;
}

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

Task<OsResult<std::size_t>> read_piece(int fd, std::uint64_t offset, std::span<char> room) {
  // The lambda takes fd, offset and room by reference, which holds because the result is awaited
  // before this frame ends.
  co_return co_await runtime::run_blocking([&] { return platform::read_at(fd, offset, room); });
}

// Exactly `length` bytes from `offset`, read on the blocking pool 512 KiB at
// a time through two buffers: the next piece is read while the last one is
// written.
Task<Result<void>> send_bytes(ShareConnection& connection, int fd, std::uint64_t offset,
                              std::uint64_t length) {
  // Two buffers keep the piece being written apart from the piece being read into.
  std::array<std::vector<char>, 2> buffers{std::vector<char>(kCopyBytes),
                                           std::vector<char>(kCopyBytes)};
  const auto room = [&](std::size_t which) {
    // Each read asks for at most the bytes still owed, so the body never runs past the announced
    // length: with 600 KiB owed, the reads ask for 512 KiB and then 88 KiB.
    return std::span<char>(buffers[which].data(), std::min<std::uint64_t>(length, kCopyBytes));
  };
  std::size_t current = 0;
  auto got = co_await read_piece(fd, offset, room(current));
  for (;;) {
    if (!got) co_return fail(platform::io_error_text(got.error()));
    // A zero-byte read before the length is met means the file shrank, and the failure leaves the
    // reply cut short.
    if (*got == 0) co_return fail(std::string(kFileEndedEarly));
    const std::string_view piece(buffers[current].data(), *got);
    offset += *got;
    length -= *got;
    // The final piece is written after the loop, since nothing is left to read alongside it.
    if (length == 0) break;
    // Switching buffers keeps the piece now being written intact while the next one is read.
    current = 1 - current;
    auto [error, next] =
        co_await (connection.write(piece) && read_piece(fd, offset, room(current)));
    if (error) co_return fail(platform::io_error_text(error));
    got = std::move(next);
  }
  const std::string_view last(buffers[current].data(), *got);
  if (const auto error = co_await connection.write(last))
    co_return fail(platform::io_error_text(error));
  co_return Result<void>{};
}

// Any origin will do: only the key of the address it is given back is read.
constexpr std::string_view kRamOrigin = "olvane-cloud://localhost";
constexpr std::string_view kNotInMemory = "Archivo de nube demasiado grande para vista en RAM";

// The key of a preview's "<origin>/ram?key=<key>" address.
std::string_view ram_key(std::string_view stream_url) {
  const std::size_t at = stream_url.rfind("key=");
  return at == std::string_view::npos ? std::string_view() : stream_url.substr(at + 4);
}

// Cloud files are served from the copy the cloud drives keep in memory for
// their previews: the whole file with its SHA-256, whatever range or hash
// was asked for.
Task<Result<void>> cloud_stream(RouteContext& context, const std::string& path) {
  // Checked before the cloud is asked anything, so a disabled cloud never fetches a preview.
  if (!context.config.include_cloud)
    co_return co_await send_error(context.connection, 403, "Acceso a la nube desactivado");
  const cloud::CloudManager& cloud = context.server.cloud;
  const auto preview = co_await cloud.preview_file(path, std::string(kRamOrigin));
  if (!preview) co_return co_await send_error(context.connection, 502, preview.error().text);
  // A preview without a stream address, or whose key has no bytes in memory, ends in the 415
  // below.
  const auto blob =
      preview->stream_url ? cloud.serve_ram_key(ram_key(*preview->stream_url)) : std::nullopt;
  if (!blob) co_return co_await send_error(context.connection, 415, kNotInMemory);
  const std::string& body = *blob->bytes;
  // The digest covers the whole in-memory body and must be ready before the head, which carries
  // it.
  const std::string digest = co_await runtime::run_blocking(
      [&] {
        mirtal::Sha256Stream sha;
        sha.update(body);
        return sha.hex_digest();
      },
      runtime::Lane::kHashing);
  const std::vector<std::string> hash_line = {"X-File-SHA256: " + digest};
  const std::string head = reply_head(200, "OK", preview->mime, body.size(), hash_line);
  std::error_code error = co_await context.connection.write(head);
  // The body is written only if the head went out; the first error becomes the failure text.
  if (!error) error = co_await context.connection.write(body);
  if (error) co_return fail(platform::io_error_text(error));
  co_return Result<void>{};
}

}  // namespace

// Reads at explicit offsets through read_at, so the descriptor's file position is neither used nor
// moved.
std::optional<std::string> hash_file_sha256(int fd, std::uint64_t size) {
  mirtal::Sha256Stream digest;
  std::vector<char> buffer(kHashReadBytes);
  std::uint64_t offset = 0;
  while (offset < size) {
    const std::span<char> room(buffer.data(),
                               std::min<std::uint64_t>(size - offset, buffer.size()));
    const auto got = platform::read_at(fd, offset, room);
    // A zero-byte read before offset reaches size means the file ended sooner, and no hash is
    // returned in place of a hash of fewer bytes.
    if (!got || *got == 0) return std::nullopt;
    digest.update(std::string_view(room.data(), *got));
    offset += *got;
  }
  return digest.hex_digest();
}

Task<Result<void>> stream_file(ShareConnection& connection, const AllowedFile& file,
                               std::optional<std::string_view> range, bool with_hash) {
  const int fd = file.fd.get();
  const auto size = static_cast<std::uint64_t>(file.info.st_size);
  const std::string type = content_type_of(file.path);
  // When requested_range yields a part, a 206 is sent, and it carries no hash whatever with_hash
  // says.
  if (const auto part = requested_range(range, size)) {
    if (const auto error = co_await connection.write(range_head(type, *part, size)))
      co_return fail(platform::io_error_text(error));
    co_return co_await send_bytes(connection, fd, part->first, part->last - part->first + 1);
  }
  std::optional<std::string> hash;
  // Above kHashSizeLimit (512 MiB) the whole file goes out with no hash header; below it, the file
  // is read once in full for the hash before the first byte is sent.
  if (with_hash && size <= kHashSizeLimit)
    hash = co_await runtime::run_blocking([&] { return hash_file_sha256(fd, size); },
                                          runtime::Lane::kHashing);
  if (const auto error = co_await connection.write(whole_file_head(type, size, hash)))
    co_return fail(platform::io_error_text(error));
  co_return co_await send_bytes(connection, fd, 0, size);
}

Task<Result<void>> stream_route(RouteContext& context) {
  const std::string path = query_param(context.request.query, "path").value_or("");
  // Only hash=1 exactly asks for the digest; any other value, or none, does not.
  const bool with_hash = query_param(context.request.query, "hash") == "1";
  // Cloud paths are recognised before any local lookup, so they never reach the path policy.
  if (cloud::parse_cloud_path(path)) co_return co_await cloud_stream(context, path);
  const platform::PathMap& drives = context.app.drives();
  const PcShareConfig& config = context.config;
  // Opening and checking run on the blocking pool, and every later read uses the descriptor this
  // returns.
  auto file = co_await runtime::run_blocking(
      [&] { return open_allowed(drives, path, config, platform::OpenKind::kAny); });
  if (!file) co_return co_await send_error(context.connection, 403, file.error().text);
  // Entries that are not regular files are answered 404 here, even when open_allowed has opened
  // them.
  if (!S_ISREG(file->info.st_mode))
    co_return co_await send_error(context.connection, 404, kFileNotFound);
  const auto name = winpath::file_name(file->path);
  // The log entry is written only once the file is open and regular, before any byte is sent.
  log_pc_share(context.app, context.server, "Archivo servido",
               file_name_or_default(name ? std::optional<std::string>(*name) : std::nullopt));
  co_return co_await stream_file(context.connection, *file, context.request.header("range"),
                                 with_hash);
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
