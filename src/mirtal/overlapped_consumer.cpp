/*
 * Runs one consumer thread fed by a bounded queue guarded by one mutex and one condition variable:
 * push waits for room, run takes pieces in order and consumes them with the lock released, and
 * finish sets the flag and joins the thread. Consumed strings go to a spare list so that later
 * pieces reuse their storage.
 */
#include "mirtal/overlapped_consumer.h"

#include <utility>

namespace olvane::mirtal {
namespace {

constexpr std::size_t kPiecesWaiting = 8;

}  // namespace

OverlappedConsumer::OverlappedConsumer(Consume consume)
    : consume_(std::move(consume)), thread_([this] { run(); }) {}

OverlappedConsumer::~OverlappedConsumer() { finish(); }

bool OverlappedConsumer::push(std::string_view piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return failure_ || queued_.size() < kPiecesWaiting; });
  if (failure_) return false;
  std::string copy;
  if (!spare_.empty()) {
    copy = std::move(spare_.back());
    spare_.pop_back();
  }
  copy.assign(piece);
  queued_.push_back(std::move(copy));
  changed_.notify_all();
  return true;
}

std::optional<std::string> OverlappedConsumer::finish() {
  {
    std::unique_lock lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  return failure_;
}

void OverlappedConsumer::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return finishing_ || !queued_.empty(); });
    // Reached empty only when finishing, so pieces still queued at finish are drained before the
    // thread ends.
    if (queued_.empty()) return;
    std::string piece = std::move(queued_.front());
    queued_.pop_front();
    lock.unlock();
    // Once a failure is recorded, the remaining pieces are still dequeued, but they are dropped
    // without being consumed.
    std::optional<std::string> failed = failure_ ? std::nullopt : consume_(piece);
    lock.lock();
    if (failed && !failure_) failure_ = std::move(failed);
    spare_.push_back(std::move(piece));
    changed_.notify_all();
  }
}

}  // namespace olvane::mirtal
