// The JSON values the MCP tools answer with. Every object is a
// nlohmann::json, whose members come out sorted by name; every field of a
// record is written, absent optionals as null, a percent that is not finite as
// null. Pure; any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud/cloud_session.h"
#include "disk_analyzer/disk_usage.h"
#include "duplicates/duplicate_finder.h"
#include "fs/dir_listing.h"
#include "mcp/mcp_config.h"
#include "operations/bulk_rename.h"
#include "operations/bulk_rename_execution.h"
#include "preview/file_hashes.h"
#include "preview/file_preview.h"
#include "search_records/index_status.h"
#include "search_records/search_result.h"

namespace olvane::mcp {

// The listing of olvane_list_dir: its first `limit` entries, with returned and
// truncated, and the totals of the whole listing.
[[nodiscard]] nlohmann::json limited_listing_to_json(fs::DirListing listing, std::uint64_t limit);
[[nodiscard]] nlohmann::json remote_listing_to_json(const fs::RemoteListing& listing);

[[nodiscard]] nlohmann::json search_result_to_json(const search::SearchResult& result);
[[nodiscard]] nlohmann::json duplicates_report_to_json(const duplicates::DuplicateReport& report);
[[nodiscard]] nlohmann::json disk_usage_to_json(const disk_analyzer::DiskUsageReport& report);
[[nodiscard]] nlohmann::json disk_node_to_json(const disk_analyzer::DiskUsageNode& node);
[[nodiscard]] nlohmann::json file_hashes_to_json(const preview::FileHashes& hashes);
[[nodiscard]] nlohmann::json file_preview_to_json(const preview::FilePreview& preview);
[[nodiscard]] nlohmann::json zip_entry_to_json(const preview::ArchiveEntry& entry);
[[nodiscard]] nlohmann::json rename_preview_to_json(
    const std::vector<operations::BulkRenamePreviewRow>& rows);
[[nodiscard]] nlohmann::json rename_result_to_json(const operations::BulkRenameResult& result);
[[nodiscard]] nlohmann::json index_status_to_json(const search::IndexStatus& status);
// One cloud account, with its provider's wire name ("gdrive", "onedrive").
[[nodiscard]] nlohmann::json account_status_to_json(const cloud::CloudAccountStatus& status);

// {"permanent": false, "trashed": count}.
[[nodiscard]] nlohmann::json trash_confirmation(std::uint64_t trashed);
// {"opened": true, "path": folder, "select_path": entry or null}.
[[nodiscard]] nlohmann::json open_confirmation(const std::string& folder,
                                               const std::optional<std::string>& select_path);
// {"index_status", "mcp_permissions", "ui"} from the settings as the call began.
[[nodiscard]] nlohmann::json app_context_to_json(const McpUiContext& ui,
                                                 const search::IndexStatus& index,
                                                 const McpConfig& settings);

}  // namespace olvane::mcp
