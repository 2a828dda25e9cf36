/*
 * Turns a provider's listing body into the entries to show and the nodes to remember. The body
 * goes through the bounded JSON parser, and the item array is taken from "files" for Drive or from
 * "value" otherwise. Each item with an id is read by its provider's field reader, then named, tied
 * to the listed folder as its parent and classified. Entries and nodes come out in the answer's
 * order, one of each for every kept item.
 */
#include "cloud/cloud_listing_items.h"

#include <nlohmann/json.hpp>

#include "cloud/cloud_item_fields.h"
#include "cloud/cloud_json.h"
#include "json/bounded_parse.h"

namespace olvane::cloud {
namespace {

// Only the first thumbnail set is consulted. Its sizes are tried as medium, then large, then
// small, and the first one whose "url" is a string wins.
std::optional<std::string> graph_thumbnail(const nlohmann::json& item) {
  const nlohmann::json* thumbnails = json_member(item, {"thumbnails"});
  if (!thumbnails || !thumbnails->is_array() || thumbnails->empty()) return std::nullopt;
  for (const std::string_view size : {"medium", "large", "small"})
    if (auto url = json_text((*thumbnails)[0], {size, "url"})) return url;
  return std::nullopt;
}

// The created time travels beside the node because CloudNode has no field for it; only the file
// entry keeps it.
struct ItemFields {
  CloudNode node;
  std::int64_t created_ms = 0;
};

ItemFields drive_fields(const nlohmann::json& item) {
  ItemFields fields;
  CloudNode& node = fields.node;
  node.mime_type = json_text(item, {"mimeType"}).value_or("");
  // Drive marks a folder only by its MIME type. The size comes from a decimal string and reads 0
  // when it is absent or not a valid number.
  node.is_dir = node.mime_type == kDriveFolderType;
  node.size = json_decimal_text(item, {"size"});
  node.modified_ms = parse_rfc3339_ms(json_text(item, {"modifiedTime"}));
  fields.created_ms = parse_rfc3339_ms(json_text(item, {"createdTime"}));
  node.web_url = json_text(item, {"webViewLink"});
  node.thumbnail_url = json_text(item, {"thumbnailLink"});
  return fields;
}

ItemFields graph_fields(const nlohmann::json& item) {
  ItemFields fields;
  CloudNode& node = fields.node;
  node.mime_type = json_text(item, {"file", "mimeType"}).value_or("");
  // Graph marks a folder by the mere presence of a "folder" member, whatever its value, and a
  // folder's size is forced to 0.
  node.is_dir = item.contains("folder");
  node.size = node.is_dir ? 0 : json_unsigned(item, {"size"}).value_or(0);
  node.modified_ms = parse_rfc3339_ms(json_text(item, {"lastModifiedDateTime"}));
  fields.created_ms = parse_rfc3339_ms(json_text(item, {"createdDateTime"}));
  node.web_url = json_text(item, {"webUrl"});
  node.thumbnail_url = graph_thumbnail(item);
  return fields;
}

}  // namespace

std::string cloud_path_of(CloudProvider provider, std::string_view id) {
  return (provider == CloudProvider::kGdrive ? "gdrive://" : "onedrive://") + std::string(id);
}

Result<ListedItems> parse_listed_items(CloudProvider provider, const std::string& folder_id,
                                       std::string_view body) {
  const auto answer = json::parse_bounded(body);
  if (!answer) return tl::unexpected(answer.error());
  ListedItems listed;
  const char* array_key = provider == CloudProvider::kGdrive ? "files" : "value";
  const nlohmann::json* items = json_member(*answer, {array_key});
  // A missing or non-array item list gives an empty listing, not an error.
  if (!items || !items->is_array()) return listed;
  listed.entries.reserve(items->size());
  listed.nodes.reserve(items->size());
  for (const nlohmann::json& item : *items) {
    std::optional<std::string> id = json_text(item, {"id"});
    // The id becomes both the node's key and the entry's path, so an item without a usable id
    // cannot be kept.
    if (!id || id->empty()) continue;
    ItemFields fields =
        provider == CloudProvider::kGdrive ? drive_fields(item) : graph_fields(item);
    fields.node.name = json_text(item, {"name"}).value_or("Sin nombre");
    // Every child gets the listed folder as its parent, which is what breadcrumbs_of later walks
    // up through.
    fields.node.parent_id = folder_id;
    auto [extension, category] =
        cloud_entry_kind(fields.node.name, fields.node.mime_type, fields.node.is_dir);
    fs::FileEntry entry;
    entry.name = fields.node.name;
    entry.path = cloud_path_of(provider, *id);
    entry.is_dir = fields.node.is_dir;
    entry.size = fields.node.size;
    entry.modified_ms = fields.node.modified_ms;
    entry.created_ms = fields.created_ms;
    entry.extension = std::move(extension);
    entry.category = category;
    listed.entries.push_back(std::move(entry));
    // The id is moved only here, after entry.path has already been built from it.
    listed.nodes.emplace_back(std::move(*id), std::move(fields.node));
  }
  return listed;
}

}  // namespace olvane::cloud
