// The application core that every host shares: the task runtime, the event
// hub, the managed states and the command dispatcher with the full command
// table. A host (desktop shell, loopback bridge, tests) supplies its UI thread
// and the start-up path decided from the command line, then delivers calls to
// `dispatcher()` on that UI thread and forwards `events()` to its page.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/startup_args.h"
#include "bridge/dispatcher.h"
#include "bridge/events.h"
#include "bridge/scheme_responders.h"
#include "bridge/state_registry.h"
#include "cloud/cloud_endpoints.h"
#include "platform/path_map.h"
#include "runtime/runtime.h"
#include "runtime/ui_thread.h"

namespace olvane::mcp {
struct McpServer;
}

namespace olvane::app {

struct SharedParts;

class Application {
 public:
  // Drive letters come from OLVANE_DRIVES unless `drives` is given; the cloud
  // drives talk to the real services unless tests give other endpoints.
  Application(runtime::UiThread& ui, std::optional<StartupPath> startup_path,
              std::optional<platform::PathMap> drives = std::nullopt,
              cloud::CloudEndpoints cloud_endpoints = {});
  ~Application();

  // The end of the process: cancels every operation (each removes what it was
  // writing, as a cancel does) and folder-size scan, asks hashes, walks and
  // index builds to stop at their next check and stops the runtime. False when work still runs
  // after `grace`: the host must then end the process at once (std::_Exit) instead of destroying
  // the Application.
  [[nodiscard]] bool shut_down(std::chrono::milliseconds grace);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  runtime::Runtime& runtime() { return runtime_; }
  bridge::EventHub& events() { return events_; }
  bridge::StateRegistry& states() { return states_; }
  const platform::PathMap& drives() const { return drives_; }
  bridge::AppHandle handle() { return {runtime_, ui_, events_, states_, drives_}; }
  // Use on the UI thread only.
  bridge::Dispatcher& dispatcher() { return *dispatcher_; }
  // The responders of the data schemes, for the host to serve; read-only.
  const bridge::SchemeResponders& scheme_responders() const { return scheme_responders_; }
  // The MCP server's second bundle of handles, kept for the setup hook.
  const mcp::McpServer& mcp_for_setup() const;

 private:
  runtime::UiThread& ui_;
  platform::PathMap drives_;
  runtime::Runtime runtime_;
  bridge::EventHub events_;
  std::unique_ptr<SharedParts> parts_;
  bridge::StateRegistry states_;
  std::unique_ptr<bridge::Dispatcher> dispatcher_;
  bridge::SchemeResponders scheme_responders_;
};

}  // namespace olvane::app
