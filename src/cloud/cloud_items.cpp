// Create, rename, trash or delete, and open in the browser.
#include "cloud/cloud_items.h"

#include <limits>

#include "cloud/cloud_browser.h"
#include "cloud/cloud_item_requests.h"
#include "cloud/cloud_node.h"
#include "cloud/cloud_path.h"
#include "json/writer.h"
#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

using platform::trimmed;

// Graph's items path even for "root": renaming and deleting name the item.
std::string graph_items_url(const CloudEndpoints& endpoints, std::string_view id) {
  // Unlike graph_item_url, this treats "root" as an ordinary id and encodes it.
  return endpoints.graph + "/v1.0/me/drive/items/" + encode_id_segment(id);
}

// Sets Content-Type as the only header; authorized later puts Authorization ahead of it.
net::HttpRequest json_request(std::string method, std::string url, std::string body) {
  net::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers = {{"Content-Type", "application/json"}};
  request.body = std::move(body);
  return request;
}

// Builds the body {"name": ...} with the name written as a JSON string.
std::string name_body(std::string_view name) {
  json::Writer writer;
  writer.begin_object().key("name").string(name).end_object();
  return writer.take();
}

net::HttpRequest create_folder_request(const CloudEndpoints& endpoints, const CloudLocation& parent,
                                       std::string_view name) {
  json::Writer writer;
  writer.begin_object();
  // Drive creates a folder as a file with the folder MIME type, and the parent's id as its only
  // parent.
  if (parent.provider == CloudProvider::kGdrive) {
    writer.key("mimeType").string(kDriveFolderType).key("name").string(name);
    writer.key("parents").begin_array().string(parent.item_id).end_array().end_object();
    return json_request("POST", endpoints.google_apis + "/drive/v3/files", writer.take());
  }
  // Graph posts an empty folder object to the parent's children, with conflictBehavior "rename" so
  // a clashing name is renamed rather than refused.
  writer.key("@microsoft.graph.conflictBehavior").string("rename");
  writer.key("folder").begin_object().end_object().key("name").string(name).end_object();
  return json_request("POST", graph_item_url(endpoints, parent.item_id) + "/children",
                      writer.take());
}

net::HttpRequest item_request(const CloudEndpoints& endpoints, const CloudLocation& item,
                              std::string method, std::string body) {
  // Drive items are addressed by their encoded id under files; all others go to Graph's items
  // path.
  if (item.provider == CloudProvider::kGdrive)
    return json_request(
        std::move(method),
        endpoints.google_apis + "/drive/v3/files/" + encode_id_segment(item.item_id),
        std::move(body));
  return json_request(std::move(method), graph_items_url(endpoints, item.item_id), std::move(body));
}

net::HttpRequest delete_request(const CloudEndpoints& endpoints, const CloudLocation& item) {
  // Drive moves the item to its trash with a PATCH of trashed: true; Graph's DELETE has no body
  // and no headers but those authorized adds.
  if (item.provider == CloudProvider::kGdrive) {
    json::Writer writer;
    writer.begin_object().key("trashed").boolean(true).end_object();
    return item_request(endpoints, item, "PATCH", writer.take());
  }
  net::HttpRequest request;
  request.method = "DELETE";
  request.url = graph_items_url(endpoints, item.item_id);
  return request;
}

// Sends one change; a status outside 2xx becomes `refused` + its status text.
runtime::Task<Result<void>> send_change(const CloudManager& manager, net::HttpRequest request,
                                        const std::string& token, std::string refused) {
  // Transport failures keep the client's own error text; only a reply with a non-2xx status gets
  // the prefix, as in "Error renombrando en la nube: 404 Not Found".
  const net::HttpResult reply = co_await manager.http->send(authorized(std::move(request), token));
  if (!reply) co_return fail(reply.error());
  if (!reply->is_success()) co_return fail(refused + net::status_text(reply->status));
  co_return Result<void>();
}

}  // namespace

net::HttpRequest authorized(net::HttpRequest request, const std::string& token) {
  // Inserted at the front, so it comes before the Content-Type that json_request set.
  request.headers.emplace(request.headers.begin(), "Authorization", "Bearer " + token);
  // The answer's body is never read: it is dropped as it arrives.
  request.sink = [](std::string_view) { return true; };
  // Raised to the largest value so no answer size counts against the limit; the sink keeps nothing
  // anyway.
  request.body_limit = std::numeric_limits<std::uint64_t>::max();
  return request;
}

runtime::Task<Result<void>> create_cloud_folder(const CloudManager& manager, std::string parent,
                                                std::string name) {
  // An unparsable path fails before any token is requested or any request is sent.
  const std::optional<CloudLocation> location = parse_cloud_path(parent);
  if (!location) co_return fail("Ruta en la nube inválida");
  const Result<std::string> token = co_await manager.access_token(location->provider);
  if (!token) co_return tl::unexpected(token.error());
  const bool drive = location->provider == CloudProvider::kGdrive;
  // The name is trimmed after the token is obtained, and an empty result is still sent.
  co_return co_await send_change(
      manager, create_folder_request(*manager.endpoints, *location, trimmed(name)), *token,
      drive ? "Error creando carpeta en Drive: " : "Error creando carpeta en OneDrive: ");
}

runtime::Task<Result<void>> rename_cloud_entry(const CloudManager& manager, std::string path,
                                               std::string new_name) {
  const std::optional<CloudLocation> location = parse_cloud_path(path);
  if (!location) co_return fail("Ruta en la nube inválida");
  const Result<std::string> token = co_await manager.access_token(location->provider);
  if (!token) co_return tl::unexpected(token.error());
  // A rename is a PATCH of the name alone on the item, for either provider.
  co_return co_await send_change(
      manager, item_request(*manager.endpoints, *location, "PATCH", name_body(trimmed(new_name))),
      *token, "Error renombrando en la nube: ");
}

runtime::Task<Result<void>> delete_cloud_entries(const CloudManager& manager,
                                                 std::vector<std::string> paths) {
  for (const std::string& path : paths) {
    const std::optional<CloudLocation> location = parse_cloud_path(path);
    // Non-cloud paths are skipped without error, so a list holding only such paths succeeds and
    // does nothing.
    if (!location) continue;
    // The token is requested for each path, so a list mixing Drive and OneDrive items uses each
    // provider's own token.
    const Result<std::string> token = co_await manager.access_token(location->provider);
    if (!token) co_return tl::unexpected(token.error());
    const bool drive = location->provider == CloudProvider::kGdrive;
    Result<void> deleted = co_await send_change(
        manager, delete_request(*manager.endpoints, *location), *token,
        drive ? "Error moviendo a papelera de Drive: " : "Error eliminando en OneDrive: ");
    // The failed result is passed on unchanged, keeping send_change's message.
    if (!deleted) co_return deleted;
  }
  co_return Result<void>();
}

runtime::Task<Result<void>> open_cloud_in_browser(const CloudManager& manager, std::string path) {
  // The address comes only from the nodes and the endpoints, so no token or network request is
  // involved.
  const Result<std::string> address = cloud_page_address(manager, path);
  if (!address) co_return tl::unexpected(address.error());
  const Opener& opener = *manager.opener;
  auto open = [&] { return opener.open(*address); };
  // The opener blocks until the desktop takes the address, so it runs on the blocking pool rather
  // than on the runtime's threads.
  co_return co_await runtime::run_blocking(open);
}

}  // namespace olvane::cloud
