// The routes through which the phone looks around: the starting places
// (roots), folder listings, search, thumbnails and new folders. Local paths
// go through the path policy; cloud paths reach the cloud drives only when
// the user lets the phone reach them.
#pragma once

#include <vector>

#include "cloud/cloud_session.h"
#include "fs/system_info.h"
#include "pc_share/share_routes.h"

namespace olvane::pc_share {

struct PcRoot {
  std::string id;
  std::string label;
  std::string subtitle;
  std::string path;
  std::string kind;  // "quick", "drive", "folder" or "cloud"
  std::uint64_t total_bytes = 0;
  std::uint64_t used_bytes = 0;
  std::uint64_t free_bytes = 0;
};

// The roots of a configuration, with the drives of `accounts` when the phone
// may reach the cloud. Blocks (drive and folder metadata).
[[nodiscard]] std::vector<PcRoot> build_pc_roots(
    const platform::PathMap& drives, const PcShareConfig& config,
    const std::vector<cloud::CloudAccountStatus>& accounts);

runtime::Task<Result<void>> roots_route(RouteContext& context);
runtime::Task<Result<void>> list_route(RouteContext& context);
runtime::Task<Result<void>> search_route(RouteContext& context);
runtime::Task<Result<void>> thumb_route(RouteContext& context);
runtime::Task<Result<void>> mkdir_route(RouteContext& context);

}  // namespace olvane::pc_share
