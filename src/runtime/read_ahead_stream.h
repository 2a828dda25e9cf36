// A stream layer that receives ahead: each read of the layer below fills a
// buffer of the layer's capacity, and later reads are served from it. Put
// under a TLS engine, which asks for one record (about 17 KiB) at a time, it
// turns a large body's one receive per record into one per capacity.
//
// A read served from the buffer, and a read of zero bytes (the TLS engine's
// way of yielding before it completes), complete as a continuation of the
// caller: on the same thread once it returns, without waking another one,
// and never inside the call. Beast's buffered_read_stream posts them as new
// work (waking an idle thread each time) and turns a zero-byte read on an
// empty buffer into a receive that waits for the peer's next bytes.
//
// The synchronous read_some and write_some never wait: they take what has
// arrived, or give what the socket takes, and fail with would_block
// otherwise; they put the socket in non-blocking mode. Through them the
// TLS engine's synchronous reads decrypt a large body's records as they
// stand in the buffer, with no trip through the executor per record. (The
// engine writes in the middle of a read only to answer the peer: a few bytes,
// which the idle send buffer of a body's receiver takes.)
//
// Writes pass straight through. Used by one reader at a time.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/compose.hpp>
#include <boost/asio/defer.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <memory>
#include <utility>

namespace olvane::runtime {

template <class NextLayer>
class ReadAheadStream {
 public:
  using next_layer_type = NextLayer;
  using lowest_layer_type = typename NextLayer::socket_type;
  using executor_type = typename NextLayer::executor_type;

  // The buffer's pages are taken only as receives fill them.
  ReadAheadStream(NextLayer next, std::size_t capacity)
      : next_(std::move(next)),
        storage_(std::make_unique_for_overwrite<char[]>(capacity)),
        capacity_(capacity) {}

  executor_type get_executor() { return next_.get_executor(); }
  NextLayer& next_layer() { return next_; }
  lowest_layer_type& lowest_layer() { return next_.socket(); }
  const lowest_layer_type& lowest_layer() const { return next_.socket(); }

  template <class MutableBuffers, class Token>
  auto async_read_some(const MutableBuffers& buffers, Token&& token) {
    return boost::asio::async_compose<Token, void(boost::system::error_code, std::size_t)>(
        ReadOp<MutableBuffers>{*this, buffers}, token, next_);
  }

  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& error) {
    error = {};
    if (boost::asio::buffer_size(buffers) == 0) return 0;
    if (begin_ == end_) {
      begin_ = 0;
      end_ = 0;
      if (!make_non_blocking(error)) return 0;
      end_ = next_.socket().read_some(boost::asio::buffer(storage_.get(), capacity_), error);
      if (end_ == 0) return 0;
    }
    const std::size_t count = boost::asio::buffer_copy(
        buffers, boost::asio::buffer(storage_.get() + begin_, end_ - begin_));
    begin_ += count;
    return count;
  }

  template <class ConstBuffers>
  std::size_t write_some(const ConstBuffers& buffers, boost::system::error_code& error) {
    if (!make_non_blocking(error)) return 0;
    return next_.socket().write_some(buffers, error);
  }

  template <class ConstBuffers, class Token>
  auto async_write_some(const ConstBuffers& buffers, Token&& token) {
    return next_.async_write_some(buffers, std::forward<Token>(token));
  }

 private:
  // False, with the error, when the socket refused.
  bool make_non_blocking(boost::system::error_code& error) {
    if (!next_.socket().non_blocking()) next_.socket().non_blocking(true, error);
    return !error;
  }

  template <class MutableBuffers>
  struct ReadOp {
    enum class Step { kStart, kReceiving, kServing };
    ReadAheadStream& stream;
    MutableBuffers buffers;
    Step step = Step::kStart;

    template <class Self>
    void operator()(Self& self, boost::system::error_code error = {}, std::size_t received = 0) {
      switch (step) {
        case Step::kStart:
          if (boost::asio::buffer_size(buffers) == 0 || stream.begin_ < stream.end_) {
            step = Step::kServing;
            boost::asio::defer(std::move(self));
            return;
          }
          step = Step::kReceiving;
          stream.next_.async_read_some(boost::asio::buffer(stream.storage_.get(), stream.capacity_),
                                       std::move(self));
          return;
        case Step::kReceiving:
          stream.begin_ = 0;
          stream.end_ = received;
          if (received == 0) return self.complete(error, 0);
          break;
        case Step::kServing:
          break;
      }
      const std::size_t count = boost::asio::buffer_copy(
          buffers,
          boost::asio::buffer(stream.storage_.get() + stream.begin_, stream.end_ - stream.begin_));
      stream.begin_ += count;
      self.complete({}, count);
    }
  };

  NextLayer next_;
  std::unique_ptr<char[]> storage_;
  std::size_t capacity_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace olvane::runtime
