/*
 * Tests ReadAheadStream around a beast tcp_stream on a loopback connection. Bytes received in one
 * go are served across several smaller reads, in order, and then the end is reported. Coroutine
 * reads go through run_within, which spawns a Task on the io_context and allows it five seconds.
 * Synchronous read_some calls are mixed in to show they serve what has already arrived or report
 * would_block without waiting.
 */
#include "runtime/read_ahead_stream.h"

#include <gtest/gtest.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/runtime.h"

namespace olvane::runtime {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Stream = ReadAheadStream<boost::beast::tcp_stream>;
// as_tuple returns the error_code beside the count instead of throwing, so tests can check for
// eof.
constexpr auto kAwait = asio::as_tuple(asio::use_awaitable);

// A connected loopback pair: the reading side behind the layer, the peer.
struct Pair {
  // The capacity goes to the layer; 64 is more than the 10 bytes any test writes.
  explicit Pair(asio::io_context& io, std::size_t capacity)
      : peer(io), reader(boost::beast::tcp_stream(tcp::socket(io)), capacity) {
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    peer.connect(acceptor.local_endpoint());
    // Accepts straight into the socket under the layer, so the wrapped stream reads the accepted
    // connection.
    acceptor.accept(reader.next_layer().socket());
  }
  tcp::socket peer;
  Stream reader;
};

struct Read {
  boost::system::error_code error;
  std::string bytes;
};

// The string is cut to the count received, so a short read or an error yields only the bytes
// delivered.
Task<Read> read_some(Stream& stream, std::size_t size) {
  std::string bytes(size, '\0');
  auto [error, count] = co_await stream.async_read_some(asio::buffer(bytes), kAwait);
  bytes.resize(count);
  co_return Read{error, bytes};
}

template <class T>
T run_within(asio::io_context& io, Task<T> task) {
  auto result = asio::co_spawn(io, std::move(task), asio::use_future);
  // run_for caps the test at five seconds; the readiness check then fails the test when the task
  // has not finished.
  io.run_for(std::chrono::seconds(5));
  EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  return result.get();
}

TEST(ReadAheadStream, AZeroByteReadCompletesWithoutWaitingForThePeer) {
  asio::io_context io;
  Pair pair(io, 64);
  // Nothing was written, so a read that waited for data would still be pending when the five
  // seconds ran out.
  const Read read = run_within(io, read_some(pair.reader, 0));
  EXPECT_FALSE(read.error);
  EXPECT_EQ(read.bytes, "");
}

TEST(ReadAheadStream, ServesOneReceiveAcrossSmallReadsInOrderThenTheEnd) {
  asio::io_context io;
  Pair pair(io, 64);
  asio::write(pair.peer, asio::buffer(std::string("abcdefghij")));
  auto reads = [&]() -> Task<std::vector<Read>> {
    std::vector<Read> got;
    got.push_back(co_await read_some(pair.reader, 4));
    pair.peer.close();  // what was received before stays readable
    got.push_back(co_await read_some(pair.reader, 0));
    got.push_back(co_await read_some(pair.reader, 4));
    got.push_back(co_await read_some(pair.reader, 4));
    got.push_back(co_await read_some(pair.reader, 4));
    co_return got;
  };
  const std::vector<Read> got = run_within(io, reads());
  ASSERT_EQ(got.size(), 5u);
  // The ten bytes are served as 4, 4 and then the last 2, a short read with no error, and only
  // then eof; the zero-byte read in between takes nothing.
  const std::vector<std::string> expected = {"abcd", "", "efgh", "ij", ""};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].bytes, expected[i]);
  }
  EXPECT_FALSE(got[3].error);
  EXPECT_EQ(got[4].error, asio::error::eof);
}

// A synchronous read never waits: nothing arrived is would_block, then the
// bytes of one receive come in order across reads, mixed with asynchronous
// ones, then the end.
TEST(ReadAheadStream, SynchronousReadsTakeWhatArrivedAndNeverWait) {
  asio::io_context io;
  Pair pair(io, 64);
  const auto read_now = [&](std::size_t size) {
    Read read;
    read.bytes.resize(size);
    read.bytes.resize(pair.reader.read_some(asio::buffer(read.bytes), read.error));
    return read;
  };
  const Read empty = read_now(4);
  EXPECT_EQ(empty.error, asio::error::would_block);
  EXPECT_EQ(empty.bytes, "");

  asio::write(pair.peer, asio::buffer(std::string("abcdefghij")));
  Read first = read_now(4);
  // The peer's bytes may not have reached the socket yet, so the read is retried every 10 ms, up
  // to 500 times, while it reports would_block.
  for (int tries = 0; first.error == asio::error::would_block && tries < 500; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    first = read_now(4);
  }
  EXPECT_FALSE(first.error);
  EXPECT_EQ(first.bytes, "abcd");
  EXPECT_EQ(run_within(io, read_some(pair.reader, 4)).bytes, "efgh");
  EXPECT_EQ(read_now(4).bytes, "ij");
  // All ten bytes have been taken, so the next synchronous read reports would_block instead of
  // waiting.
  EXPECT_EQ(read_now(4).error, asio::error::would_block);

  pair.peer.close();
  Read end = read_now(4);
  for (int tries = 0; end.error == asio::error::would_block && tries < 500; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    end = read_now(4);
  }
  EXPECT_EQ(end.error, asio::error::eof);
}

}  // namespace
}  // namespace olvane::runtime
