#include "fs/file_entry.h"
#include "fs/file_entry_json.h"
#include "pc_share/path_policy.h"
#include "pc_share/pc_share_status.h"
#include "pc_share/share_browse_routes.h"
#include "pc_share/share_reply.h"
#include "platform/entry_create.h"
#include "platform/error_text.h"
#include "platform/windows_path.h"

namespace olvane::pc_share {
namespace {

constexpr std::uint64_t kMaxMkdirBody = 16384;
constexpr std::string_view kParentRefused = "Carpeta padre no autorizada";

struct MkdirOutcome {
  std::uint16_t status = 200;
  std::string error;
  fs::FileEntry entry;
};

// The member `key` of a JSON object when it is a text, else "".
std::string text_member(const nlohmann::json& body, const char* key) {
  if (!body.is_object()) return {};
  const auto found = body.find(key);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Makes the folder inside the parent the policy checked and holds open, so a
// parent swapped for a link after the check is never written through.
MkdirOutcome make_folder(const platform::PathMap& drives, const PcShareConfig& config,
                         const std::string& parent, const std::string& requested_name) {
  auto folder = open_allowed(drives, parent, config, platform::OpenKind::kFolder);
  if (!folder) return {403, std::string(kParentRefused), {}};
  const std::string name = sanitize_upload_name(requested_name);
  const auto failed = [](std::string text) {
    return MkdirOutcome{400, "No se pudo crear carpeta: " + text, {}};
  };
  if (auto made = platform::create_folder_in(folder->fd.get(), platform::posix_name(name)); !made)
    return failed(platform::io_error_text(made.error()));
  auto entry = fs::build_file_entry(drives, winpath::join(folder->path, name));
  if (!entry) return failed(entry.error().text);
  return {200, {}, std::move(*entry)};
}

}  // namespace

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

runtime::Task<Result<void>> mkdir_route(RouteContext& context) {
  if (!context.config.write_enabled)
    co_return co_await send_error(context.connection, 403, "Modo Solo lectura activo en la PC");
  const std::uint64_t length = std::min(content_length(context.request).value_or(0), kMaxMkdirBody);
  std::string bytes(length, '\0');
  if (length > 0) {
    ShareConnection& connection = context.connection;
    ShareConnection::ProgressClock progress;
    std::size_t count = 0;
    const auto read =
        co_await connection.watch(connection.read_exact(bytes, count, progress), progress);
    const std::error_code error = read.value_or(ShareConnection::timed_out());
    if (error) co_return fail(platform::io_error_text(error));
    if (count < length) co_return fail("Conexión cerrada antes del cuerpo completo");
  }
  // Anything but JSON reads as null, which names no parent.
  const nlohmann::json body = nlohmann::json::parse(bytes, nullptr, false);
  const std::string parent = text_member(body, "parent");
  const std::string name = text_member(body, "name");
  const platform::PathMap& drives = context.app.drives();
  const PcShareConfig& config = context.config;
  MkdirOutcome outcome =
      co_await runtime::run_blocking([&] { return make_folder(drives, config, parent, name); });
  if (outcome.status != 200)
    co_return co_await send_error(context.connection, outcome.status, outcome.error);
  log_pc_share(context.app, context.server, "Carpeta creada", outcome.entry.path);
  const nlohmann::json reply = {{"entry", fs::file_entry_to_json(outcome.entry)}, {"status", "ok"}};
  co_return co_await send_json(context.connection, 200, reply);
}

#pragma GCC diagnostic pop

}  // namespace olvane::pc_share
