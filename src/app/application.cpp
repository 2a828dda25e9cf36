/*
 * Builds the core that every host shares and takes it down again. The members start in their
 * declared order, so `runtime_` exists before `parts_` asks it for an executor, and `states_`
 * exists before the body fills it. The body then registers the managed states, builds the
 * dispatcher over `handle()` and the full command table, and registers the responders of the
 * preview, cloud and mirtal data schemes. `shut_down` cancels operations and folder-size scans
 * before it stops the runtime. The destructor stops the runtime as well.
 */
#include "app/application.h"

#include "app/command_table.h"
#include "app/managed_states.h"
#include "app/shared_parts.h"
#include "cloud/cloud_scheme.h"
#include "disk_analyzer/disk_analyzer.h"
#include "mirtal/mirtal_scheme.h"
#include "operations/operation_queue.h"
#include "platform/memory_trim.h"
#include "preview/preview_schemes.h"

namespace olvane::app {

Application::Application(runtime::UiThread& ui, std::optional<StartupPath> startup_path,
                         std::optional<platform::PathMap> drives,
                         cloud::CloudEndpoints cloud_endpoints)
    : ui_(ui),
      drives_(drives ? std::move(*drives) : platform::PathMap::from_environment()),
      events_(ui),
      parts_(std::make_unique<SharedParts>(
          build_shared_parts(runtime_.executor(), std::move(cloud_endpoints)))) {
  platform::return_large_blocks_at_once();
  // The states must be registered before the dispatcher is built, because commands look up their
  // services in `states_` by name.
  manage_states(states_, *parts_, std::move(startup_path));
  dispatcher_ = std::make_unique<bridge::Dispatcher>(handle(), command_table());
  preview::register_preview_schemes(scheme_responders_, runtime_, drives_, parts_->thumbnails,
                                    parts_->thumbnail_permits);
  cloud::register_cloud_scheme(scheme_responders_, runtime_, *parts_->cloud);
  mirtal::register_mirtal_scheme(scheme_responders_, runtime_, *parts_->mirtal);
}

Application::~Application() { runtime_.stop(); }

const mcp::McpServer& Application::mcp_for_setup() const { return parts_->mcp_for_setup; }

bool Application::shut_down(std::chrono::milliseconds grace) {
  if (const auto ops = states_.find<operations::OperationManager>())
    operations::stop_all_operations(*ops);
  if (const auto analyzer = states_.find<disk_analyzer::DiskAnalyzer>()) {
    // The scan map's mutex is held while every cancel flag is set, so no scan can be added or
    // removed during the loop.
    std::lock_guard lock(analyzer->active_scans->mutex);
    for (const auto& [id, cancel] : analyzer->active_scans->value) cancel->store(true);
  }
  // A false result means work was still running when `grace` ran out.
  return runtime_.stop_within(grace);
}

}  // namespace olvane::app
