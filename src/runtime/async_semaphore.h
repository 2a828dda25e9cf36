// A counting semaphore for coroutines: `acquire` suspends the task (not the
// thread) until a permit is free; the permit is given back when the returned
// guard goes out of scope. Bounds concurrent renders and fetches.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <cstddef>
#include <memory>

namespace olvane::runtime {

class AsyncSemaphore {
 public:
  class Permit {
   public:
    Permit() = default;
    explicit Permit(AsyncSemaphore* owner) : owner_(owner) {}
    Permit(Permit&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Permit& operator=(Permit&& other) noexcept;
    ~Permit() { release(); }
    void release();

   private:
    AsyncSemaphore* owner_ = nullptr;
  };

  AsyncSemaphore(const boost::asio::any_io_executor& executor, std::size_t permits);

  boost::asio::awaitable<Permit> acquire();
  std::size_t capacity() const { return capacity_; }

 private:
  using Channel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code)>;
  std::size_t capacity_;
  Channel tokens_;
};

}  // namespace olvane::runtime
