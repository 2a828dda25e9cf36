// Hands the pieces of a download to a thread of its own, which passes them in
// order to a consumer (hash, then write): consuming one piece overlaps
// receiving the next, where the receiving thread would otherwise do both in
// turn. At most a few pieces wait; a receiver that gets that far ahead waits
// for room, so memory does not grow with the download.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace olvane::mirtal {

class OverlappedConsumer {
 public:
  // A failure text ends the consuming: later pieces are dropped.
  using Consume = std::function<std::optional<std::string>(std::string_view piece)>;

  explicit OverlappedConsumer(Consume consume);
  // Finishes first (see finish()).
  ~OverlappedConsumer();
  OverlappedConsumer(const OverlappedConsumer&) = delete;
  OverlappedConsumer& operator=(const OverlappedConsumer&) = delete;

  // Queues a copy of `piece`; blocks while the queue is full. False once the
  // consumer failed: nothing more needs to be received.
  bool push(std::string_view piece);
  // Waits until every queued piece is consumed; the consumer's failure text,
  // if any. Pushing afterwards is not allowed.
  std::optional<std::string> finish();

 private:
  void run();

  Consume consume_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queued_;
  std::vector<std::string> spare_;
  bool finishing_ = false;
  std::optional<std::string> failure_;
  std::thread thread_;
};

}  // namespace olvane::mirtal
