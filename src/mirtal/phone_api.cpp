/*
 * Talks to the phone's file API through the manager's HTTP client. fetch_manifest refreshes the
 * session sizes, then replaces the cached manifest and the file count. download_phone_file streams
 * one file, capped at its declared size, into an OverlappedConsumer that hashes each piece and
 * hands it to the caller's sink, then checks the length and the SHA-256. The in-memory variant
 * wraps it with a sink that appends to a string. Each call copies the session first and fails when
 * none is stored.
 */
#include "mirtal/phone_api.h"

#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>

#include "json/bounded_parse.h"
#include "mirtal/manifest_reader.h"
#include "mirtal/mirtal_manager.h"
#include "mirtal/overlapped_consumer.h"
#include "mirtal/phone_client.h"
#include "mirtal/phone_info.h"
#include "mirtal/sha256_stream.h"
#include "preview/preview_tables.h"

namespace olvane::mirtal {
namespace {

constexpr const char* kNotConnected = "El móvil Mirtal no está conectado";

std::string too_large_text(std::uint64_t limit) {
  return "la respuesta supera el límite de " + std::to_string(limit) + " bytes";
}

// Refreshes the stored session's sizes from /api/info; any failure leaves
// them as they are.
runtime::Task<void> refresh_session_sizes(const MirtalManager& manager,
                                          const MirtalSession& session) {
  // Works from a copy of the session; the write lock is taken only after the response arrives, so
  // no lock is held across the await.
  net::HttpRequest request = phone_request("GET", session.base_url, "/api/info", session.pin);
  request.body_limit = kInfoBodyLimit;
  const auto response = co_await manager.http->send(std::move(request));
  if (!response) co_return;
  const auto body = json::parse_bounded(response->body);
  if (!body || !body->is_object()) co_return;
  const PhoneInfo info = read_phone_info(*body);
  std::unique_lock lock(manager.session->mutex);
  // The session may have been cleared while the request ran; in that case there is nothing to
  // update.
  if (!manager.session->value) co_return;
  MirtalSession& stored = *manager.session->value;
  // value_or keeps each size that the phone did not report.
  stored.total_bytes = info.total_bytes.value_or(stored.total_bytes);
  stored.used_bytes = info.used_bytes.value_or(stored.used_bytes);
  stored.free_bytes = info.free_bytes.value_or(stored.free_bytes);
  stored.file_count = info.file_count.value_or(stored.file_count);
}

}  // namespace

runtime::Task<Result<void>> fetch_manifest(MirtalManager manager) {
  const auto session = clone_session(manager);
  if (!session) co_return fail(kNotConnected);
  co_await refresh_session_sizes(manager, *session);

  // The body is collected here rather than by the client so that going over
  // the cap is told apart from a failed connection.
  std::string body;
  bool too_large = false;
  net::HttpRequest request = phone_request("GET", session->base_url, "/api/manifest", session->pin);
  // The client's cap sits one byte above the sink's, so the sink sees the overflow first and sets
  // too_large rather than the client failing on its own.
  request.body_limit = kManifestBodyLimit + 1;
  request.sink = [&](std::string_view chunk) {
    // Sets too_large and returns false, which stops the transfer. too_large is checked before the
    // response, so the cap's text wins over the resulting error.
    if (body.size() + chunk.size() > kManifestBodyLimit) return !(too_large = true);
    body.append(chunk);
    return true;
  };
  const auto response = co_await manager.http->send(std::move(request));
  if (too_large) co_return fail(too_large_text(kManifestBodyLimit));
  if (!response) co_return fail("Error leyendo archivos del móvil: " + response.error());
  if (!response->is_success())
    co_return fail("Error /api/manifest: HTTP " + net::status_text(response->status));
  auto files = read_manifest_body(body);
  if (!files) co_return fail(files.error());
  const std::uint64_t count = files->size();
  ManifestSnapshot snapshot = make_manifest(std::move(*files));
  {
    // The manifest and the session are each locked on their own, one after the other, never both
    // at once.
    std::unique_lock lock(manager.manifest->mutex);
    manager.manifest->value = std::move(snapshot);
  }
  std::unique_lock lock(manager.session->mutex);
  if (manager.session->value) manager.session->value->file_count = count;
  co_return Result<void>{};
}

runtime::Task<Result<PhoneDownload>> download_phone_file(MirtalManager manager, std::string id,
                                                         DownloadSink sink) {
  const auto session = clone_session(manager);
  if (!session) co_return fail(kNotConnected);
  auto file = find_manifest_file(manager, id);
  if (!file) co_return fail("Archivo no encontrado en el manifiesto del móvil");

  // The body is held to the size the manifest declares: bytes past it are
  // never passed on, and an answer that keeps sending is cut off once it has
  // sent more past the size than a refusal's body may hold (a refusal's body
  // comes here too, and its status must still be told).
  const std::uint64_t declared = file->size_bytes;
  Sha256Stream hash;
  std::uint64_t received = 0;
  std::uint64_t beyond = 0;
  net::HttpRequest request =
      phone_request("GET", session->base_url, "/api/download?id=" + preview::percent_encode_all(id),
                    session->pin);
  request.body_limit = std::numeric_limits<std::uint64_t>::max();
  // Hashing and the sink's writing run beside the receiving.
  OverlappedConsumer consumer([&](std::string_view piece) {
    hash.update(piece);
    return sink(piece);
  });
  request.sink = [&](std::string_view chunk) {
    // received never exceeds declared, so room cannot wrap. Example: declared 100, received 90 and
    // a 30-byte chunk give room 10 and beyond 20, and only 10 bytes are pushed.
    const std::uint64_t room = declared - received;
    if (chunk.size() > room) {
      beyond += chunk.size() - room;
      chunk = chunk.substr(0, static_cast<std::size_t>(room));
    }
    if (!chunk.empty()) {
      received += chunk.size();
      if (!consumer.push(chunk)) return false;
    }
    // Excess bytes are tolerated up to kRefusalBodyLimit, so an error answer's body does not cut
    // the request off; past that limit, false aborts it.
    return beyond <= kRefusalBodyLimit;
  };
  const auto response = co_await manager.http->send(std::move(request));
  // finish joins the consumer thread, so it runs on the blocking pool instead of the executor;
  // when it returns, every pushed piece has been hashed and sunk.
  auto sink_failure = co_await runtime::run_blocking([&] { return consumer.finish(); });
  // The sink's failure is reported before any response error, since a failed push is what aborts
  // the transfer.
  if (sink_failure) co_return fail(std::move(*sink_failure));
  const std::string discarded =
      " bytes anunciados para '" + file->name + "': la descarga se descartó";
  const std::string too_long = "El móvil envió más de los " + std::to_string(declared) + discarded;
  if (!response) {
    // Excess bytes are reported first. Next, once any body has arrived, the client's error is
    // returned unchanged; otherwise a connection failure is reported with the file name.
    if (beyond > 0) co_return fail(too_long);
    // Once bytes have arrived, the failure is the body's, told as it is.
    if (received > 0) co_return fail(response.error());
    co_return fail("Error descargando '" + file->name + "' del móvil: " + response.error());
  }
  if (!response->is_success())
    co_return fail("El móvil devolvió HTTP " + net::status_text(response->status) +
                   " al descargar '" + file->name + "'");
  if (beyond > 0) co_return fail(too_long);
  if (received < declared)
    co_return fail("El móvil envió " + std::to_string(received) + " de los " +
                   std::to_string(declared) + discarded);
  std::string digest = hash.hex_digest();
  const auto expected = response->header("x-file-sha256");
  // The header counts only when it is present, non-empty and a valid header value; the manifest's
  // digest is compared only when the manifest has one.
  const bool header_differs = expected && !expected->empty() &&
                              net::is_valid_header_value(*expected) &&
                              !same_digest(digest, *expected);
  const bool manifest_differs = !file->sha256.empty() && !same_digest(digest, file->sha256);
  if (header_differs || manifest_differs)
    co_return fail("Integridad SHA-256 fallida para '" + file->name +
                   "': la descarga se descartó por seguridad");
  co_return PhoneDownload{std::move(*file), std::move(digest), received};
}

runtime::Task<Result<PhoneFileBytes>> download_phone_file_to_memory(MirtalManager manager,
                                                                    std::string id,
                                                                    std::uint64_t limit) {
  std::string bytes;
  // Example: with limit 10 and 8 bytes held, a 5-byte chunk makes 13 > 10, so the sink returns the
  // too-large text and the download fails. bytes stays in this frame past the awaited download, so
  // the captured reference remains valid.
  DownloadSink sink = [&bytes, limit](std::string_view chunk) -> std::optional<std::string> {
    if (bytes.size() + chunk.size() > limit) return too_large_text(limit);
    bytes.append(chunk);
    return std::nullopt;
  };
  auto download = co_await download_phone_file(std::move(manager), std::move(id), std::move(sink));
  if (!download) co_return tl::unexpected(std::move(download.error()));
  co_return PhoneFileBytes{std::move(*download), std::move(bytes)};
}

}  // namespace olvane::mirtal
