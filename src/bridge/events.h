// Events pushed from the back end to the page. Any thread may emit; the hub
// queues events in emission order and delivers them to every sink on the UI
// thread, so a listener sees them in the order they were emitted.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/ui_thread.h"

namespace olvane::bridge {

namespace event_name {
inline constexpr const char* kFsChanged = "fs-changed";
inline constexpr const char* kOperationProgress = "operation-progress";
inline constexpr const char* kIndexStatus = "index-status";
inline constexpr const char* kFolderSizeUpdate = "folder-size-update";
inline constexpr const char* kCloudStatusChanged = "cloud-status-changed";
inline constexpr const char* kMirtalStatusChanged = "mirtal-status-changed";
inline constexpr const char* kPcShareStatusChanged = "pc-share-status-changed";
inline constexpr const char* kMcpStatusChanged = "mcp-status-changed";
inline constexpr const char* kOpenExternalPath = "open-external-path";
}  // namespace event_name

struct Event {
  std::string name;
  std::string payload;  // compact JSON
};

class EventHub {
 public:
  using Sink = std::function<void(const Event&)>;

  explicit EventHub(runtime::UiThread& ui) : ui_(ui) {}
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Returns an id for remove_sink. Sinks run on the UI thread.
  std::size_t add_sink(Sink sink);
  void remove_sink(std::size_t id);

  void emit(std::string name, std::string payload_json);

 private:
  void deliver_queued();

  runtime::UiThread& ui_;
  std::mutex mutex_;
  std::deque<Event> queue_;
  bool delivery_posted_ = false;
  std::vector<std::pair<std::size_t, Sink>> sinks_;
  std::size_t next_sink_id_ = 1;
};

}  // namespace olvane::bridge
