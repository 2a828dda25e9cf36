// The libcurl multi interface on the Asio reactor: one multi handle per
// io_context, driven from a strand. Sockets are watched by the reactor and
// curl's timer is an Asio timer, so a transfer parks no thread: the coroutine
// that runs it is suspended until curl reports it done.
//
// Internal to the HTTP client; use HttpClient.
#pragma once

#include <curl/curl.h>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "net/http_types.h"
#include "runtime/runtime.h"

namespace olvane::net {

// One exchange: the easy handle with everything its callbacks touch.
struct CurlTransfer {
  CurlTransfer();
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::string error_buffer;
  HttpRequest request;
  HttpResponse response;
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
  std::optional<bool> discarding;      // decided at the first body byte
  std::optional<std::string> failure;  // why a callback stopped the transfer
  CURLcode result = CURLE_OK;
  // Emplaced, never assigned: Boost 1.81's assignment of this type recurses.
  std::optional<boost::asio::any_completion_handler<void()>> on_done;
};

class CurlService : public boost::asio::io_context::service {
 public:
  static inline boost::asio::io_context::id id;

  explicit CurlService(boost::asio::io_context& io);
  ~CurlService() override;

  bool is_ready() const { return multi_ != nullptr; }

  // Runs the transfer to its end; its result and response are in `transfer`.
  runtime::Task<void> perform(std::shared_ptr<CurlTransfer> transfer);

 private:
  struct SocketWatch;
  enum class Direction { kRead, kWrite };

  void shutdown() override;
  void finish(CurlTransfer& transfer);
  void start(const std::shared_ptr<CurlTransfer>& transfer);
  void act(curl_socket_t socket, int flags);
  void collect_finished();
  void watch(curl_socket_t socket, int what);
  void arm(const std::shared_ptr<SocketWatch>& watch, Direction direction);
  void set_timer(long timeout_ms);

  static int on_socket(CURL* easy, curl_socket_t socket, int what, void* self, void* socket_data);
  static int on_timer(CURLM* multi, long timeout_ms, void* self);

  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::steady_timer timer_;
  CURLM* multi_ = nullptr;
  std::map<curl_socket_t, std::shared_ptr<SocketWatch>> sockets_;
  std::map<CURL*, std::shared_ptr<CurlTransfer>> active_;
};

}  // namespace olvane::net
