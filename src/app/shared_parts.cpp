/*
 * Builds the shared parts so that each part is created before any part that takes it by reference.
 * The search engine and cloud manager come before the share server and the MCP server, and the
 * phone, operation and analyzer parts come before the MCP server too. The cloud vault is loaded
 * right after the cloud manager is made, before any other part receives it. The MCP settings file
 * is read just before the MCP server is built. The bundle also returns a copy of that server for
 * the setup hook.
 */
#include "app/shared_parts.h"

#include <utility>

#include "mcp/mcp_settings_file.h"
#include "pc_share/share_pairing.h"

namespace olvane::app {

SharedParts build_shared_parts(const boost::asio::any_io_executor& executor,
                               cloud::CloudEndpoints cloud_endpoints) {
  auto thumbnails = std::make_shared<preview::ThumbnailCache>();
  // The render permits run on the given executor, with a count of preview::kThumbnailRenders.
  auto thumbnail_permits =
      std::make_shared<runtime::AsyncSemaphore>(executor, preview::kThumbnailRenders);
  auto search = std::make_shared<search::SearchEngine>();
  auto cloud = std::make_shared<cloud::CloudManager>(executor, std::move(cloud_endpoints));
  cloud->load_vault();

  auto pc_share = std::make_shared<pc_share::PcShareServer>(executor, thumbnails, thumbnail_permits,
                                                            *search, *cloud);
  auto mirtal = std::make_shared<mirtal::MirtalManager>(executor);
  // The hooks need both the phone manager and the share server, so they are installed only once
  // both exist.
  pc_share::install_pc_share_hooks(*mirtal, *pc_share);
  auto operations = std::make_shared<operations::OperationManager>(executor);
  auto analyzer = std::make_shared<disk_analyzer::DiskAnalyzer>();

  mcp::McpConfig mcp_settings = mcp::load_mcp_config();

  auto mcp = std::make_shared<mcp::McpServer>(*search, *cloud, *mirtal, *analyzer, *operations,
                                              std::move(mcp_settings));
  // This is a copy of the server object, not a second pointer; per the header, it holds the same
  // handles.
  mcp::McpServer mcp_for_setup = *mcp;
  return SharedParts{std::move(thumbnails),   std::move(thumbnail_permits), std::move(search),
                     std::move(cloud),        std::move(pc_share),          std::move(mirtal),
                     std::move(operations),   std::move(analyzer),          std::move(mcp),
                     std::move(mcp_for_setup)};
}

}  // namespace olvane::app
