// The cloud drives and the phone as the MCP tools reach them: previews,
// folder listings and the status of both. The phone's status (without a USB
// scan) and folders are the phone link's own, the accounts and cloud listings
// the cloud drives' own, as are the cloud previews; phone previews answer as
// without a phone. The asynchronous calls run on the calling task and never block
// it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "fs/dir_listing.h"
#include "mcp/mcp_server.h"
#include "platform/result.h"
#include "preview/file_preview.h"
#include "runtime/runtime.h"

namespace olvane::mcp {

runtime::Task<Result<preview::FilePreview>> preview_cloud_file(const McpServer& server,
                                                               std::string path);
runtime::Task<Result<preview::FilePreview>> preview_phone_file(const McpServer& server,
                                                               std::string path);
// Sorted by name, ascending.
runtime::Task<Result<fs::RemoteListing>> list_cloud_folder(const McpServer& server,
                                                           std::string path);
runtime::Task<Result<fs::RemoteListing>> list_phone_folder(const McpServer& server,
                                                           std::string path);

// {"cloud_accounts": [gdrive, onedrive], "mirtal_mobile": the phone status}.
[[nodiscard]] nlohmann::json cloud_and_phone_status(const McpServer& server);

}  // namespace olvane::mcp
