// Events pushed from the back end to the page. Any thread may emit; the hub
// queues events in emission order and delivers them to every sink on the UI
// thread, so a listener sees them in the order they were emitted.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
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

  explicit EventHub(runtime::UiThread& ui) : ui_(ui), queue_(std::make_shared<Queue>()) {}
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Returns an id for remove_sink. Sinks run on the UI thread.
  std::size_t add_sink(Sink sink);
  void remove_sink(std::size_t id);

  void emit(std::string name, std::string payload_json);

 private:
  // Shared with the deliveries posted to the UI thread, which hold it weakly:
  // a delivery still queued when the hub is destroyed does nothing.
  struct Queue {
    std::mutex mutex;
    std::deque<Event> events;
    bool delivery_posted = false;
    std::vector<std::pair<std::size_t, Sink>> sinks;
    std::size_t next_sink_id = 1;
  };
  static void deliver_queued(Queue& queue);

  runtime::UiThread& ui_;
  std::shared_ptr<Queue> queue_;
};

}  // namespace olvane::bridge
