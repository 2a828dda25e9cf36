#include "runtime/large_replies.h"

#include <boost/asio/execution_context.hpp>
#include <boost/asio/io_context.hpp>
#include <mutex>

#include "runtime/async_semaphore.h"

namespace olvane::runtime {
namespace {

namespace asio = boost::asio;

// The places of one runtime, kept with its io_context.
class LargeReplyPlaces : public asio::execution_context::service {
 public:
  using key_type = LargeReplyPlaces;
  static inline asio::execution_context::id id;

  explicit LargeReplyPlaces(asio::execution_context& owner) : service(owner) {}

  std::shared_ptr<AsyncSemaphore> places(const asio::any_io_executor& executor) {
    std::lock_guard lock(mutex_);
    if (!places_) places_ = std::make_shared<AsyncSemaphore>(executor, kLargeRepliesAtOnce);
    return places_;
  }

 private:
  // The semaphore's channel belongs to a service of the same context that may
  // be destroyed before this one: it goes while every service still exists.
  void shutdown() override {
    std::lock_guard lock(mutex_);
    places_.reset();
  }

  std::mutex mutex_;
  std::shared_ptr<AsyncSemaphore> places_;
};

// A taken place; the semaphore outlives the permit it gives back.
struct Admission {
  std::shared_ptr<AsyncSemaphore> places;
  AsyncSemaphore::Permit permit;
};

}  // namespace

Task<ReplyHold> admit_large_reply() {
  auto executor = co_await asio::this_coro::executor;
  auto places = asio::use_service<LargeReplyPlaces>(asio::query(executor, asio::execution::context))
                    .places(executor);
  auto permit = co_await places->acquire();
  co_return std::make_shared<const Admission>(Admission{std::move(places), std::move(permit)});
}

}  // namespace olvane::runtime
