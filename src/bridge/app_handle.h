// What a command, a background task or a server holds to reach the rest of
// the application: the event hub, the UI thread, the task runtime, the managed
// states and the drive map. Hosts (desktop shell, loopback bridge, tests)
// build one.
#pragma once

#include <string>

#include "bridge/events.h"
#include "bridge/state_registry.h"
#include "platform/path_map.h"
#include "runtime/runtime.h"
#include "runtime/ui_thread.h"

namespace olvane::bridge {

class AppHandle {
 public:
  AppHandle(runtime::Runtime& runtime, runtime::UiThread& ui, EventHub& events,
            StateRegistry& states, const platform::PathMap& drives = default_drives())
      : runtime_(runtime), ui_(ui), events_(events), states_(states), drives_(&drives) {}

  runtime::Runtime& runtime() const { return runtime_; }
  runtime::UiThread& ui() const { return ui_; }
  EventHub& events() const { return events_; }
  StateRegistry& states() const { return states_; }
  const platform::PathMap& drives() const { return *drives_; }

  void emit(std::string name, std::string payload_json) const {
    events_.emit(std::move(name), std::move(payload_json));
  }

 private:
  runtime::Runtime& runtime_;
  runtime::UiThread& ui_;
  EventHub& events_;
  StateRegistry& states_;
  const platform::PathMap* drives_;

  // Only C: = "/"; for hosts and tests that map no other letter.
  static const platform::PathMap& default_drives() {
    static const platform::PathMap drives;
    return drives;
  }
};

}  // namespace olvane::bridge
