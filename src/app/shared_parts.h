// The shared parts every managed state is made of, built once at start-up on
// the main thread, in a fixed order, before the host registers anything. Each
// part is a reference-counted object with its own lock, atomic or permit
// count; states that hold "the same part" hold the same pointer, so a change
// made through one state is seen through all of them.
//
// The parts in building order (the number is the part's place in it):
//    1      thumbnail cache (LRU 128)
//    2      thumbnail render permits (4)
//    3-6    SearchEngine: index, status, indexing flag, last use
//    7-12   CloudManager: HTTP client, sessions, nodes, RAM cache (LRU 24),
//           thumbnail cache (LRU 320), thumbnail permits (8)
//           -- the cloud sign-in vault is loaded into the sessions here --
//    13-17  PcShareServer: settings, running-server info, activity log,
//           running flag, stop generation
//    18-24  MirtalManager: HTTP client, session, manifest, wireless devices,
//           preview cache (LRU 24), thumbnail cache (LRU 192), permits (4)
//    25-28  OperationManager: operations, controls, run permit (1), rename
//           batches
//    29     DiskAnalyzer: folder-size cache (LRU 2048), active scans
//           -- the MCP settings are read from their file here --
//    30-35  McpServer: app handle, settings, UI context, activity log (30),
//           running flag, shutdown holder
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <memory>

#include "cloud/cloud_manager.h"
#include "disk_analyzer/disk_analyzer.h"
#include "mcp/mcp_server.h"
#include "mirtal/mirtal_manager.h"
#include "operations/operation_manager.h"
#include "pc_share/pc_share_server.h"
#include "preview/thumbnail_cache.h"
#include "runtime/async_semaphore.h"
#include "search/search_engine.h"

namespace olvane::app {

struct SharedParts {
  std::shared_ptr<preview::ThumbnailCache> thumbnails;
  std::shared_ptr<runtime::AsyncSemaphore> thumbnail_permits;
  std::shared_ptr<search::SearchEngine> search;
  std::shared_ptr<cloud::CloudManager> cloud;
  // Its own parts, then handles to the thumbnail cache and permits, search and
  // cloud parts.
  std::shared_ptr<pc_share::PcShareServer> pc_share;
  std::shared_ptr<mirtal::MirtalManager> mirtal;
  std::shared_ptr<operations::OperationManager> operations;
  std::shared_ptr<disk_analyzer::DiskAnalyzer> analyzer;
  // Handles to the search, cloud, phone, disk-analysis and operation parts,
  // then its own parts.
  std::shared_ptr<mcp::McpServer> mcp;
  // A second bundle of the same handles, for the setup hook.
  mcp::McpServer mcp_for_setup;
};

// Builds every part in the order above. Reads the settings files the states
// start from; blocks briefly. Call once, before the host starts.
// The cloud drives talk to `cloud_endpoints`.
[[nodiscard]] SharedParts build_shared_parts(const boost::asio::any_io_executor& executor,
                                             cloud::CloudEndpoints cloud_endpoints = {});

}  // namespace olvane::app
