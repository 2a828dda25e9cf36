/*
 * Checks that the application's shared parts are wired as one set of objects. The first test looks
 * up each registered state in a TestApp and compares the handles that the share server, the MCP
 * server and the setup hook's MCP bundle hold against the handles held by the owning states.
 * Because handles are compared rather than values, equality means both sides point at one object.
 * The second test builds the parts directly on a fresh runtime, with no settings file present, and
 * pins every cache and permit capacity and every default setting.
 */
#include "app/shared_parts.h"

#include <gtest/gtest.h>

#include "app/startup_path_state.h"
#include "fs/temp_tree.h"
#include "fs/watcher_manager.h"
#include "home/home_activity_cache.h"
#include "preview/env_override.h"
#include "test_app.h"

namespace olvane::app {
namespace {

// The registered states and the setup hook's bundle must hold the very parts
// the owning states hold, not copies of their values.
TEST(SharedParts, StatesHoldTheSameParts) {
  // A default TestApp builds the whole Application on its own UI thread, so the states checked
  // here are the ones its constructor registered.
  testing::TestApp test;
  const auto& states = test.app().states();
  // Each find result is tested as a bool before use. The ASSERT below stops the test before any
  // empty handle is dereferenced.
  const auto search = states.find<search::SearchEngine>();
  const auto cloud = states.find<cloud::CloudManager>();
  const auto thumbnails = states.find<preview::ThumbnailCache>();
  const auto pc_share = states.find<pc_share::PcShareServer>();
  const auto mirtal = states.find<mirtal::MirtalManager>();
  const auto ops = states.find<operations::OperationManager>();
  const auto analyzer = states.find<disk_analyzer::DiskAnalyzer>();
  const auto mcp = states.find<mcp::McpServer>();
  ASSERT_TRUE(search && cloud && thumbnails && pc_share && mirtal && ops && analyzer && mcp);

  // Used for the share server and for both MCP bundles. Each field must be the registered engine's
  // own handle, so a stamp such as last_used_ms written through one holder is seen by all of them.
  auto expect_search = [&](const search::SearchEngine& held) {
    EXPECT_EQ(held.index, search->index);
    EXPECT_EQ(held.status, search->status);
    EXPECT_EQ(held.indexing, search->indexing);
    EXPECT_EQ(held.last_used_ms, search->last_used_ms);
  };
  // The same identity check for the cloud manager's five handles, covering sessions, nodes, both
  // caches and the thumbnail permits.
  auto expect_cloud = [&](const cloud::CloudManager& held) {
    EXPECT_EQ(held.sessions, cloud->sessions);
    EXPECT_EQ(held.nodes, cloud->nodes);
    EXPECT_EQ(held.ram_cache, cloud->ram_cache);
    EXPECT_EQ(held.thumb_cache, cloud->thumb_cache);
    EXPECT_EQ(held.thumb_permits, cloud->thumb_permits);
  };
  {
    // The trace labels any failure in this block, because the same lambdas run again later for the
    // MCP holders.
    SCOPED_TRACE("share server");
    // Here the share server's field is compared with the registered ThumbnailCache handle itself,
    // not with a field inside another state.
    EXPECT_EQ(pc_share->thumbnails, thumbnails);
    expect_search(pc_share->search);
    expect_cloud(pc_share->cloud);
  }
  // A reference to the bundle that the setup hook receives, checked below against the same parts
  // as the registered MCP server.
  const mcp::McpServer& setup_bundle = test.app().mcp_for_setup();
  // A braced list needs one element type. mcp.get() yields a non-const pointer, so it is cast to
  // match &setup_bundle.
  for (const mcp::McpServer* held :
       {static_cast<const mcp::McpServer*>(mcp.get()), &setup_bundle}) {
    // The label is chosen by pointer identity, so a failure names which of the two holders broke.
    SCOPED_TRACE(held == mcp.get() ? "MCP server" : "setup hook's MCP bundle");
    expect_search(held->search);
    expect_cloud(held->cloud);
    EXPECT_EQ(held->mirtal.session, mirtal->session);
    EXPECT_EQ(held->mirtal.manifest, mirtal->manifest);
    EXPECT_EQ(held->mirtal.devices, mirtal->devices);
    EXPECT_EQ(held->mirtal.ram_cache, mirtal->ram_cache);
    EXPECT_EQ(held->mirtal.thumb_cache, mirtal->thumb_cache);
    EXPECT_EQ(held->mirtal.thumb_permits, mirtal->thumb_permits);
    EXPECT_EQ(held->mirtal.pc_share_hooks, mirtal->pc_share_hooks);
    // Only the folder-size cache and the active scans are shared with the analyzer, so only those
    // two fields are compared.
    EXPECT_EQ(held->analyzer.folder_size_cache, analyzer->folder_size_cache);
    EXPECT_EQ(held->analyzer.active_scans, analyzer->active_scans);
    EXPECT_EQ(held->ops.operations, ops->operations);
    EXPECT_EQ(held->ops.controls, ops->controls);
    EXPECT_EQ(held->ops.run_permit, ops->run_permit);
    EXPECT_EQ(held->ops.rename_batches, ops->rename_batches);
  }
  // These fields are compared once, outside the loop. In the loop the registered server would only
  // be compared with itself.
  EXPECT_EQ(setup_bundle.app_handle, mcp->app_handle);
  EXPECT_EQ(setup_bundle.settings, mcp->settings);
  EXPECT_EQ(setup_bundle.ui_context, mcp->ui_context);
  EXPECT_EQ(setup_bundle.activity_log, mcp->activity_log);
  EXPECT_EQ(setup_bundle.running, mcp->running);
  EXPECT_EQ(setup_bundle.control, mcp->control);

  // These three states are checked only for presence, not for shared fields.
  EXPECT_TRUE(states.find<StartupPathState>());
  EXPECT_TRUE(states.find<fs::WatcherManager>());
  EXPECT_TRUE(states.find<home::HomeActivityCache>());
}

TEST(SharedParts, StartValues) {
  // No settings file: the MCP server starts from its defaults.
  testing::TempTree data;
  // Pointing XDG_DATA_HOME at an empty temporary folder is what keeps the settings file absent,
  // whatever the machine's own data folder holds.
  testing::EnvOverride env({{"XDG_DATA_HOME", data.root().string()}});
  // No TestApp here: the parts are built straight from a runtime's executor, so no Application or
  // UI thread is involved.
  runtime::Runtime runtime;
  const SharedParts parts = build_shared_parts(runtime.executor());

  // One row per part. The label feeds SCOPED_TRACE, so a wrong capacity names its part and the
  // other rows still run.
  struct Bound {
    const char* part;
    std::size_t actual;
    std::size_t expected;
  };
  // Caches are read through their value's capacity(), while permits expose capacity() directly.
  const Bound bounds[] = {
      {"thumbnail cache", parts.thumbnails->value.capacity(), 128},
      {"thumbnail permits", parts.thumbnail_permits->capacity(), 4},
      {"cloud RAM cache", parts.cloud->ram_cache->value.capacity(), 24},
      {"cloud thumbnail cache", parts.cloud->thumb_cache->value.capacity(), 320},
      {"cloud thumbnail permits", parts.cloud->thumb_permits->capacity(), 8},
      {"phone preview cache", parts.mirtal->ram_cache->value.capacity(), 24},
      {"phone thumbnail cache", parts.mirtal->thumb_cache->value.capacity(), 192},
      {"phone thumbnail permits", parts.mirtal->thumb_permits->capacity(), 4},
      {"operation run permit", parts.operations->run_permit->capacity(), 1},
      {"folder-size cache", parts.analyzer->folder_size_cache->value.capacity(), 2048},
  };
  // EXPECT rather than ASSERT, so every wrong bound is reported in a single run.
  for (const Bound& bound : bounds) {
    SCOPED_TRACE(bound.part);
    EXPECT_EQ(bound.actual, bound.expected);
  }
  // The share's thumbnails wait for the very permits of the thumbnail scheme.
  EXPECT_EQ(parts.pc_share->thumbnail_permits, parts.thumbnail_permits);

  // The expected status is a default IndexStatus with only mft_available taken from
  // change_journal_available(). That lets the comparison hold whether or not that journal exists
  // on the machine.
  search::IndexStatus status;
  status.mft_available = search::change_journal_available();
  EXPECT_EQ(parts.search->status->value, status);
  // The engine name is pinned on its own, on top of the whole-status comparison.
  EXPECT_EQ(parts.search->status->value.engine, "memory-index");
  EXPECT_FALSE(*parts.search->indexing);
  EXPECT_EQ(*parts.search->last_used_ms, 0u);
  EXPECT_TRUE(parts.cloud->sessions->value.empty());

  // The share defaults: on, read-only, user-and-drives scope, no extra folders, no cloud entries,
  // and not yet running.
  const pc_share::PcShareConfig& share = parts.pc_share->settings->value;
  EXPECT_TRUE(share.enabled);
  EXPECT_FALSE(share.write_enabled);
  EXPECT_EQ(share.scope_mode, "user_and_drives");
  EXPECT_TRUE(share.allowed_folders.empty());
  EXPECT_FALSE(share.include_cloud);
  EXPECT_FALSE(*parts.pc_share->running);

  // The MCP defaults: off, on the listed port, with writes and cloud or mobile access refused.
  const mcp::McpConfig& settings = parts.mcp->settings->value;
  EXPECT_FALSE(settings.enabled);
  EXPECT_EQ(settings.port, 47891);
  EXPECT_FALSE(settings.allow_write);
  EXPECT_FALSE(settings.allow_cloud_mobile);
  // Only the token's form is checked, not its value. It has 64 characters, and find_first_not_of
  // returning npos means none of them falls outside 0-9 and a-f.
  EXPECT_EQ(settings.token.size(), 64u);
  EXPECT_EQ(settings.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The UI context starts on the left pane at the home location, with no split view.
  const mcp::McpUiContext& context = parts.mcp->ui_context->value;
  EXPECT_EQ(context.active_pane, "left");
  EXPECT_EQ(context.left_path, "olvane://home");
  EXPECT_EQ(context.right_path, "C:\\");
  EXPECT_FALSE(context.split_view);
  // No application handle is set at build time, and the MCP server is not running.
  EXPECT_FALSE(parts.mcp->app_handle->value.has_value());
  EXPECT_FALSE(*parts.mcp->running);
}

}  // namespace
}  // namespace olvane::app
