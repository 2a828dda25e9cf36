/*
 * Queues events under one mutex and keeps at most one delivery posted to the UI thread; that
 * delivery drains the whole queue as one batch.
 */
#include "bridge/events.h"

#include <algorithm>

namespace olvane::bridge {

std::size_t EventHub::add_sink(Sink sink) {
  std::lock_guard lock(queue_->mutex);
  const std::size_t id = queue_->next_sink_id++;
  queue_->sinks.emplace_back(id, std::move(sink));
  return id;
}

void EventHub::remove_sink(std::size_t id) {
  std::lock_guard lock(queue_->mutex);
  std::erase_if(queue_->sinks, [id](const auto& entry) { return entry.first == id; });
}

void EventHub::emit(std::string name, std::string payload_json) {
  std::lock_guard lock(queue_->mutex);
  queue_->events.push_back({std::move(name), std::move(payload_json)});
  // The delivery already posted will pick this event up, because it swaps the queue only when it
  // runs.
  if (queue_->delivery_posted) return;
  queue_->delivery_posted = true;
  ui_.post([weak = std::weak_ptr<Queue>(queue_)] {
    if (const auto queue = weak.lock()) deliver_queued(*queue);
  });
}

void EventHub::deliver_queued(Queue& queue) {
  std::deque<Event> batch;
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(queue.mutex);
    batch.swap(queue.events);
    // Cleared under the same lock as the swap, so an event emitted after it posts a fresh
    // delivery.
    queue.delivery_posted = false;
    for (const auto& entry : queue.sinks) sinks.push_back(entry.second);
  }
  // Sinks run outside the lock, on a copy taken at swap time, so a sink may emit or change sinks
  // without deadlock.
  for (const Event& event : batch)
    for (const Sink& sink : sinks) sink(event);
}

}  // namespace olvane::bridge
