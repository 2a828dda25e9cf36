/*
 * Turns the app's records (directory listings, search hits, duplicate groups, disk-usage trees,
 * file previews, rename rows, index and cloud-account status) into nlohmann::json objects for MCP
 * tool replies. Each public function builds a fresh value from its argument and shares no state
 * with the others. They lean on a few private helpers: or_null keeps optional members present as
 * null, listing_head writes the totals common to local and remote listings, and disk_node_to_json
 * recurses through the usage tree.
 */
#include "mcp/mcp_tool_json.h"

#include <algorithm>
#include <cmath>

#include "cloud/cloud_provider.h"
#include "fs/file_entry_json.h"
#include "mcp/mcp_jsonrpc.h"
#include "preview/preview_tables.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

// An engaged optional becomes its value through json's converting constructor; an empty one
// becomes JSON null. Either way the key stays in the object, so clients see a fixed set of
// members.
template <class T>
json or_null(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// Copies the category's wire text into an owned std::string before it goes into a JSON value.
std::string category_text(fs::Category category) {
  return std::string(fs::category_wire_text(category));
}

// Each crumb becomes {"label", "path"}, in input order; an empty vector gives [].
json breadcrumbs_to_json(const std::vector<fs::Breadcrumb>& breadcrumbs) {
  json array = json::array();
  for (const fs::Breadcrumb& crumb : breadcrumbs)
    array.push_back({{"label", crumb.label}, {"path", crumb.path}});
  return array;
}

// The members a listing object always carries besides its entries.
json listing_head(const fs::DirListing& listing) {
  // The totals are read from the listing's own fields, not counted from entries. They therefore
  // still describe the whole directory after limited_listing_to_json trims the entries, and
  // "parent" is null when listing.parent is empty.
  return json{{"path", listing.path},
              {"parent", or_null(listing.parent)},
              {"total_dirs", listing.total_dirs},
              {"total_files", listing.total_files},
              {"total_size", listing.total_size},
              {"elapsed_us", listing.elapsed_us}};
}

}  // namespace

// The listing is taken by value, so the resize trims only this copy. Example: 350 entries and
// limit 200 give truncated true and returned 200; 150 entries and limit 200 give truncated false
// and returned 150; limit 0 with any entries gives [] and truncated true.
json limited_listing_to_json(fs::DirListing listing, std::uint64_t limit) {
  const bool truncated = listing.entries.size() > limit;
  // The cast cannot lose value here, because limit is below entries.size() whenever this branch
  // runs.
  if (truncated) listing.entries.resize(static_cast<std::size_t>(limit));
  json value = listing_head(listing);
  // Counted after the trim, so it equals the length of "entries", not total_dirs + total_files.
  value["returned"] = listing.entries.size();
  value["truncated"] = truncated;
  value["entries"] = fs::file_entries_to_json(listing.entries);
  return value;
}

// The listing object is nested under "listing", with the breadcrumbs beside it. Remote entries are
// not limited, so no "returned" or "truncated" member is written.
json remote_listing_to_json(const fs::RemoteListing& remote) {
  json listing = listing_head(remote.listing);
  listing["entries"] = fs::file_entries_to_json(remote.listing.entries);
  return json{{"listing", std::move(listing)},
              {"breadcrumbs", breadcrumbs_to_json(remote.breadcrumbs)}};
}

// Hits keep the result's order. total_matches and indexed_count are copied from the result rather
// than derived from items, so they can differ from the number of items.
json search_result_to_json(const search::SearchResult& result) {
  json items = json::array();
  for (const search::SearchHit& hit : result.items)
    items.push_back({{"name", hit.name},
                     {"path", hit.path},
                     {"parent", hit.parent},
                     {"is_dir", hit.is_dir},
                     {"size", hit.size},
                     {"modified_ms", hit.modified_ms},
                     {"extension", hit.extension},
                     {"category", category_text(hit.category)},
                     {"score", hit.score}});
  return json{{"items", std::move(items)},
              {"total_matches", result.total_matches},
              {"indexed_count", result.indexed_count},
              {"engine", result.engine},
              {"elapsed_us", result.elapsed_us}};
}

// Files are nested inside their group and groups keep the report's order. The report-level totals
// are copied as they stand, not summed from the groups.
json duplicates_report_to_json(const duplicates::DuplicateReport& report) {
  json groups = json::array();
  for (const duplicates::DuplicateGroup& group : report.duplicate_groups) {
    json files = json::array();
    for (const duplicates::DuplicateFile& file : group.files)
      files.push_back({{"name", file.name},
                       {"path", file.path},
                       {"parent", file.parent},
                       {"size", file.size},
                       {"modified_ms", file.modified_ms},
                       {"extension", file.extension},
                       {"category", category_text(file.category)}});
    // The group's hash, size and wasted_bytes are written beside its file array.
    groups.push_back({{"hash", group.hash},
                      {"size", group.size},
                      {"wasted_bytes", group.wasted_bytes},
                      {"files", std::move(files)}});
  }
  return json{{"root", report.root},
              {"scanned_files", report.scanned_files},
              {"duplicate_groups", std::move(groups)},
              {"total_wasted_bytes", report.total_wasted_bytes},
              {"elapsed_ms", report.elapsed_ms}};
}

// Each child goes through this same function, so the JSON nesting is as deep as the usage tree. A
// percent that is NaN or infinite is written as null instead of a number, because JSON has no
// literal for those values.
json disk_node_to_json(const disk_analyzer::DiskUsageNode& node) {
  json children = json::array();
  for (const disk_analyzer::DiskUsageNode& child : node.children)
    children.push_back(disk_node_to_json(child));
  return json{{"name", node.name},
              {"path", node.path},
              {"size", node.size},
              {"file_count", node.file_count},
              {"dir_count", node.dir_count},
              {"is_dir", node.is_dir},
              {"percent", std::isfinite(node.percent) ? json(node.percent) : json(nullptr)},
              {"children", std::move(children)}};
}

// The report itself has no percent. Only its top-level children are converted, each one
// recursively with all its descendants.
json disk_usage_to_json(const disk_analyzer::DiskUsageReport& report) {
  json children = json::array();
  for (const disk_analyzer::DiskUsageNode& child : report.children)
    children.push_back(disk_node_to_json(child));
  return json{{"root", report.root},
              {"total_size", report.total_size},
              {"total_files", report.total_files},
              {"total_dirs", report.total_dirs},
              {"elapsed_ms", report.elapsed_ms},
              {"children", std::move(children)}};
}

json file_hashes_to_json(const preview::FileHashes& hashes) {
  return json{
      {"blake3", hashes.blake3}, {"sha256", hashes.sha256}, {"elapsed_ms", hashes.elapsed_ms}};
}

// One archive member, with both its stored and compressed sizes.
json zip_entry_to_json(const preview::ArchiveEntry& entry) {
  return json{{"name", entry.name},
              {"size", entry.size},
              {"compressed_size", entry.compressed_size},
              {"is_dir", entry.is_dir}};
}

// archive_entries stays null when the optional is empty. An engaged but empty list becomes [], so
// clients can tell the two cases apart.
json file_preview_to_json(const preview::FilePreview& preview) {
  json archive_entries(nullptr);
  if (preview.archive_entries) {
    archive_entries = json::array();
    for (const preview::ArchiveEntry& entry : *preview.archive_entries)
      archive_entries.push_back(zip_entry_to_json(entry));
  }
  // The kind enum goes out as the text from preview_kind_text. Every optional member (language,
  // text, image size, stream URL) is written, as null when absent.
  return json{{"path", preview.path},
              {"name", preview.name},
              {"kind", std::string(preview::preview_kind_text(preview.kind))},
              {"size", preview.size},
              {"modified_ms", preview.modified_ms},
              {"created_ms", preview.created_ms},
              {"mime", preview.mime},
              {"language", or_null(preview.language)},
              {"text_content", or_null(preview.text_content)},
              {"truncated", preview.truncated},
              {"image_width", or_null(preview.image_width)},
              {"image_height", or_null(preview.image_height)},
              {"archive_entries", std::move(archive_entries)},
              {"stream_url", or_null(preview.stream_url)}};
}

// One object per row, in input order. "error" is null for rows without one, and "changed" and
// "conflict" are copied as the rename code set them.
json rename_preview_to_json(const std::vector<operations::BulkRenamePreviewRow>& rows) {
  json array = json::array();
  for (const operations::BulkRenamePreviewRow& row : rows)
    array.push_back({{"original_path", row.original_path},
                     {"original_name", row.original_name},
                     {"new_name", row.new_name},
                     {"changed", row.changed},
                     {"conflict", row.conflict},
                     {"error", or_null(row.error)}});
  return array;
}

json rename_result_to_json(const operations::BulkRenameResult& result) {
  return json{{"id", result.id}, {"renamed_count", result.renamed_count}};
}

// last_indexed_ms is null when the status carries no time, and roots goes out as whatever JSON
// nlohmann makes of that field.
json index_status_to_json(const search::IndexStatus& status) {
  return json{{"indexed_count", status.indexed_count},
              {"engine", status.engine},
              {"indexing", status.indexing},
              {"roots", status.roots},
              {"last_indexed_ms", or_null(status.last_indexed_ms)},
              {"mft_available", status.mft_available},
              {"from_cache", status.from_cache}};
}

// "permanent" is always false; only the count varies.
json trash_confirmation(std::uint64_t trashed) {
  return json{{"trashed", trashed}, {"permanent", false}};
}

// "opened" is always true; the confirmation is built only after the window was told to open the
// folder.
json open_confirmation(const std::string& folder, const std::optional<std::string>& select_path) {
  return json{{"opened", true}, {"path", folder}, {"select_path", or_null(select_path)}};
}

// Nests three objects. "ui" comes from ui_context_to_json, "index_status" uses the same form as
// index_status_to_json, and "mcp_permissions" carries only the two switches from the settings
// passed in.
json app_context_to_json(const McpUiContext& ui, const search::IndexStatus& index,
                         const McpConfig& settings) {
  return json{{"ui", ui_context_to_json(ui)},
              {"index_status", index_status_to_json(index)},
              {"mcp_permissions",
               {{"allow_write", settings.allow_write},
                {"allow_cloud_mobile", settings.allow_cloud_mobile}}}};
}

// The provider name comes from indexing kVariants with the enum's integer value, so kVariants must
// list the providers in the enum's declaration order.
json account_status_to_json(const cloud::CloudAccountStatus& status) {
  return json{{"provider",
               bridge::ArgEnum<cloud::CloudProvider>::kVariants[static_cast<int>(status.provider)]},
              {"connected", status.connected},
              {"email", or_null(status.email)},
              {"display_name", or_null(status.display_name)},
              {"used_bytes", status.used_bytes},
              {"total_bytes", status.total_bytes},
              {"zero_trace", status.zero_trace},
              {"redirect_uri", status.redirect_uri},
              {"client_id_saved", or_null(status.client_id_saved)},
              {"can_refresh", status.can_refresh},
              {"token_expired", status.token_expired}};
}

}  // namespace olvane::mcp
