#include "bridge/events.h"

#include <algorithm>

namespace olvane::bridge {

std::size_t EventHub::add_sink(Sink sink) {
  std::lock_guard lock(mutex_);
  const std::size_t id = next_sink_id_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void EventHub::remove_sink(std::size_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

void EventHub::emit(std::string name, std::string payload_json) {
  std::lock_guard lock(mutex_);
  queue_.push_back({std::move(name), std::move(payload_json)});
  if (delivery_posted_) return;
  delivery_posted_ = true;
  ui_.post([this] { deliver_queued(); });
}

void EventHub::deliver_queued() {
  std::deque<Event> batch;
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
    delivery_posted_ = false;
    for (const auto& entry : sinks_) sinks.push_back(entry.second);
  }
  for (const Event& event : batch)
    for (const Sink& sink : sinks) sink(event);
}

}  // namespace olvane::bridge
