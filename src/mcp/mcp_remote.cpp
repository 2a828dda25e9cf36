/*
 * Thin coroutine adapters through which the MCP tools reach the server's cloud and mirtal members.
 * Previews pass the custom-scheme origin the window uses, and folder listings always ask for
 * ascending name order. cloud_and_phone_status combines the status of both sides into one object.
 * Results and errors from the underlying calls are returned unchanged.
 */
#include "mcp/mcp_remote.h"

#include "mcp/mcp_tool_json.h"
#include "mirtal/mirtal_status.h"
#include "mirtal/phone_folders.h"
#include "mirtal/phone_preview.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

// Where a previewed cloud or phone file is streamed from, as in the window.
constexpr std::string_view kCloudSchemeOrigin = "olvane-cloud://localhost";
constexpr std::string_view kPhoneSchemeOrigin = "olvane-mirtal://localhost";

}  // namespace

runtime::Task<Result<preview::FilePreview>> preview_cloud_file(const McpServer& server,
                                                               std::string path) {
  co_return co_await server.cloud.preview_file(std::move(path), std::string(kCloudSchemeOrigin));
}

runtime::Task<Result<preview::FilePreview>> preview_phone_file(const McpServer& server,
                                                               std::string path) {
  // Named first: GCC 12 frees a braced temporary in a co_await argument twice.
  mirtal::PhoneStreamOrigins origins{std::string(kPhoneSchemeOrigin), {}};
  // origins carries the phone scheme origin and a default-constructed second member.
  co_return co_await mirtal::preview_phone_file(server.mirtal, std::move(path), std::move(origins));
}

runtime::Task<Result<fs::RemoteListing>> list_cloud_folder(const McpServer& server,
                                                           std::string path) {
  // Sort key and direction are fixed here, so every cloud listing comes back ordered by name,
  // ascending.
  co_return co_await server.cloud.list_dir(std::move(path), "name", "asc");
}

runtime::Task<Result<fs::RemoteListing>> list_phone_folder(const McpServer& server,
                                                           std::string path) {
  co_return co_await mirtal::list_phone_folder(server.mirtal, std::move(path), "name", "asc",
                                               false);
}

// One entry per cloud account status, in the order account_statuses returns them, next to the
// phone status value.
json cloud_and_phone_status(const McpServer& server) {
  json accounts = json::array();
  for (const cloud::CloudAccountStatus& status : server.cloud.account_statuses())
    accounts.push_back(account_status_to_json(status));
  return json{{"cloud_accounts", std::move(accounts)},
              {"mirtal_mobile",
               mirtal::mirtal_status_value(mirtal::build_mirtal_status(server.mirtal, false))}};
}

}  // namespace olvane::mcp
