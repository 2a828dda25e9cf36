#include "app/managed_states.h"

#include <memory>

#include "app/startup_path_state.h"
#include "cloud/cloud_manager.h"
#include "disk_analyzer/disk_analyzer.h"
#include "fs/watcher_manager.h"
#include "home/home_activity_cache.h"
#include "mcp/mcp_server.h"
#include "mcp/mcp_settings_file.h"
#include "mirtal/mirtal_manager.h"
#include "operations/operation_manager.h"
#include "pc_share/pc_share_server.h"
#include "preview/thumbnail_cache.h"
#include "search/search_engine.h"

namespace olvane::app {

void manage_states(bridge::StateRegistry& states, runtime::Runtime& runtime,
                   std::optional<StartupPath> startup_path) {
  const auto executor = runtime.executor();
  auto thumbnails = std::make_shared<preview::ThumbnailCache>();
  auto search = std::make_shared<search::SearchEngine>();
  auto cloud = std::make_shared<cloud::CloudManager>(executor);

  auto pc_share = std::make_shared<pc_share::PcShareServer>(thumbnails, *search, *cloud);

  auto mirtal = std::make_shared<mirtal::MirtalManager>(executor);
  auto ops = std::make_shared<operations::OperationManager>(executor);
  auto analyzer = std::make_shared<disk_analyzer::DiskAnalyzer>();
  auto mcp = std::make_shared<mcp::McpServer>(*search, *cloud, *mirtal, *analyzer, *ops,
                                              mcp::load_mcp_config());

  states.manage(std::make_shared<StartupPathState>(std::move(startup_path)));
  states.manage(thumbnails);
  states.manage(std::make_shared<fs::WatcherManager>());
  states.manage(ops);
  states.manage(search);
  states.manage(std::make_shared<home::HomeActivityCache>());
  states.manage(analyzer);
  states.manage(cloud);
  states.manage(pc_share);
  states.manage(mirtal);
  states.manage(mcp);
}

}  // namespace olvane::app
