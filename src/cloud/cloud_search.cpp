/*
 * Searches one provider by item name. The access token authorizes a search request. Each item of
 * the JSON answer becomes a node that refreshes the shared node map and a listing entry with cloud
 * paths, returned in the provider's order. found_item reconciles the different field names that
 * Drive and Graph use.
 */
#include "cloud/cloud_search.h"

#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_item_fields.h"
#include "cloud/cloud_json.h"
#include "cloud/cloud_listing_items.h"
#include "json/bounded_parse.h"
#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

struct FoundItem {
  std::string id;
  CloudNode node;
};

FoundItem found_item(CloudProvider provider, const nlohmann::json& item) {
  FoundItem found;
  CloudNode& node = found.node;
  // Missing or non-text fields become empty strings or defaults rather than failures, so one odd
  // item does not drop the whole answer.
  found.id = json_text(item, {"id"}).value_or("");
  node.name = json_text(item, {"name"}).value_or("");
  if (provider == CloudProvider::kGdrive) {
    node.mime_type = json_text(item, {"mimeType"}).value_or("");
    // Drive marks a folder only by its MIME type; Graph marks one by the presence of a "folder"
    // member.
    node.is_dir = node.mime_type == kDriveFolderType;
    node.size = json_decimal_text(item, {"size"});
    node.modified_ms = parse_rfc3339_ms(json_text(item, {"modifiedTime"}));
    const nlohmann::json* parents = json_member(item, {"parents"});
    // The first parent, when one is given as text, otherwise "root".
    node.parent_id =
        parents && parents->is_array() && !parents->empty() && (*parents)[0].is_string()
            ? (*parents)[0].get<std::string>()
            : std::string("root");
    node.web_url = json_text(item, {"webViewLink"});
    node.thumbnail_url = json_text(item, {"thumbnailLink"});
  } else {
    node.mime_type = json_text(item, {"file", "mimeType"}).value_or("");
    node.is_dir = item.is_object() && item.contains("folder");
    // Graph's size is numeric and becomes 0 when absent.
    node.size = json_unsigned(item, {"size"}).value_or(0);
    node.modified_ms = parse_rfc3339_ms(json_text(item, {"lastModifiedDateTime"}));
    node.parent_id = json_text(item, {"parentReference", "id"}).value_or("root");
    node.web_url = json_text(item, {"webUrl"});
  }
  return found;
}

}  // namespace

runtime::Task<Result<std::vector<CloudFound>>> search_cloud_names(const CloudManager& manager,
                                                                  CloudProvider provider,
                                                                  std::string text) {
  const Result<std::string> token = co_await manager.access_token(provider);
  if (!token) co_return tl::unexpected(token.error());
  const std::string label(provider_label(provider));
  net::HttpRequest request;
  request.url = search_url(*manager.endpoints, provider, platform::trim_unicode_whitespace(text));
  request.headers = {{"Authorization", "Bearer " + *token}};
  const net::HttpResult reply = co_await manager.http->send(std::move(request));
  if (!reply) co_return fail(reply.error());
  // 401 and 403 fail with their own messages. Any other non-success status yields an empty list
  // rather than an error.
  if (reply->status == 401)
    co_return fail("Tu sesión de " + label +
                   " expiró o fue revocada. Haz clic en Reconectar para renovar el acceso.");
  if (reply->status == 403)
    co_return fail(label + " error (" + net::status_text(reply->status) + "): " + reply->body);
  std::vector<CloudFound> results;
  if (!reply->is_success()) co_return results;
  const auto answer = json::parse_bounded(reply->body);
  // Malformed JSON fails, while a missing or non-array item list yields no results.
  if (!answer) co_return tl::unexpected(answer.error());
  const nlohmann::json* items =
      json_member(*answer, {provider == CloudProvider::kGdrive ? "files" : "value"});
  if (!items || !items->is_array()) co_return results;
  // One exclusive lock covers the whole batch, so readers such as preview_file see the map either
  // before or after this search's updates.
  std::unique_lock lock(manager.nodes->mutex);
  for (const nlohmann::json& item : *items) {
    FoundItem found = found_item(provider, item);
    auto [extension, category] =
        cloud_entry_kind(found.node.name, found.node.mime_type, found.node.is_dir);
    CloudFound result;
    result.path = cloud_path_of(provider, found.id);
    // found_item sets parent_id on both branches, so it always holds a value here.
    result.parent_path = cloud_path_of(provider, *found.node.parent_id);
    result.entry.name = found.node.name;
    result.entry.path = result.path;
    result.entry.is_dir = found.node.is_dir;
    result.entry.size = found.node.size;
    result.entry.modified_ms = found.node.modified_ms;
    result.entry.extension = std::move(extension);
    result.entry.category = category;
    // Each found item overwrites any node stored under the same provider and id, so a later
    // preview uses the search's name, type and size.
    manager.nodes->value.insert_or_assign({provider, found.id}, std::move(found.node));
    results.push_back(std::move(result));
  }
  co_return results;
}

}  // namespace olvane::cloud
