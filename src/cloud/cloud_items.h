// Changing and opening the items of a connected drive on the user's behalf:
// create a folder, rename, trash (Drive) or delete (OneDrive), upload local
// files, open an item's page in the browser. Each sends its requests one
// after the other with the provider's current token, never refreshes and
// retries on a 401, keeps nothing and changes no cache or node: the front end
// lists the folder again afterwards. Failures are the user's Spanish texts;
// a status is written "{code} {reason}" ("404 Not Found").
//
// All are tasks on the runtime; files are opened and their metadata read on
// the blocking pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cloud/cloud_manager.h"
#include "platform/path_map.h"
#include "platform/result.h"
#include "runtime/runtime.h"

namespace olvane::cloud {

// A folder named `name` (trimmed; an empty one is sent as it is) inside the
// folder `parent`. OneDrive renames on a conflict.
runtime::Task<Result<void>> create_cloud_folder(const CloudManager& manager, std::string parent,
                                                std::string name);

// Renames the item `path` to `new_name` (trimmed).
runtime::Task<Result<void>> rename_cloud_entry(const CloudManager& manager, std::string path,
                                               std::string new_name);

// Trashes (Drive) or deletes (OneDrive) each cloud path in order, skipping
// texts that are not cloud paths; stops at the first failure, leaving the
// items before it trashed or deleted.
runtime::Task<Result<void>> delete_cloud_entries(const CloudManager& manager,
                                                 std::vector<std::string> paths);

// Uploads each local path that is a regular file (links followed; folders,
// FIFOs, devices, missing and unreadable paths skipped) into the folder
// `destination`, one request per file streamed from disk, all with the token
// taken once before the first. The number uploaded; the first failure ends
// the call, files sent before it stay.
runtime::Task<Result<std::uint64_t>> upload_to_cloud(const CloudManager& manager,
                                                     platform::PathMap drives,
                                                     std::vector<std::string> local_paths,
                                                     std::string destination);

// Opens the item's page (cloud_page_address) through the manager's opener.
// Needs no token: a disconnected provider's items open at their fallback page.
runtime::Task<Result<void>> open_cloud_in_browser(const CloudManager& manager, std::string path);

}  // namespace olvane::cloud
