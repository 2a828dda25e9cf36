/*
 * Bridges libcurl's multi interface to an Asio io_context. perform stores the coroutine's
 * completion handler and posts start, which adds the easy handle to the multi handle. curl's
 * socket and timer callbacks become reactor waits on SocketWatch descriptors and a steady_timer.
 * Each readiness or expiry calls act, which lets curl progress; collect_finished then detaches
 * finished handles and posts their handlers. active_ keeps each running transfer alive by easy
 * handle, and sockets_ keeps one watch per socket curl has asked about.
 */
#include "net/curl_service.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <utility>

#include "net/curl_library.h"
#include "platform/socket_ready.h"

namespace olvane::net {
namespace asio = boost::asio;

// Per-socket state. descriptor borrows curl's socket for reactor waits, and wanted holds curl's
// CURL_POLL_* mask. waiting marks an outstanding wait per direction (index 0 read, 1 write) so
// each is armed at most once. closed tells handlers that are still queued that the socket was
// dropped.
struct CurlService::SocketWatch {
  SocketWatch(const asio::strand<asio::io_context::executor_type>& strand, curl_socket_t fd)
      : descriptor(strand), socket(fd) {}
  asio::posix::stream_descriptor descriptor;
  curl_socket_t socket;
  int wanted = 0;
  bool waiting[2] = {false, false};
  bool closed = false;
};

CurlTransfer::CurlTransfer() : easy(curl().easy_init()), error_buffer(CURL_ERROR_SIZE, '\0') {}

CurlTransfer::~CurlTransfer() {
  if (easy) curl().easy_cleanup(easy);
  if (header_list) curl().slist_free_all(header_list);
}

CurlService::CurlService(asio::io_context& io)
    : asio::io_context::service(io), strand_(asio::make_strand(io)), timer_(strand_) {
  // Without libcurl or a multi handle, multi_ stays null. is_ready reports this, and start fails
  // each transfer with CURLE_FAILED_INIT.
  if (!start_curl()) return;
  multi_ = curl().multi_init();
  if (!multi_) return;
  curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlService::on_socket);
  curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlService::on_timer);
  curl().multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlService::~CurlService() {
  shutdown();
  if (multi_) curl().multi_cleanup(multi_);
}

// The io_context is going away: every transfer ends here, and with it the
// coroutine that waited for it.
void CurlService::shutdown() {
  timer_.cancel();
  for (auto& [socket, watch] : sockets_) {
    // closed stops queued handlers from calling curl, and cancel ends their waits. release gives
    // the descriptor up without closing it, because the socket is curl's.
    watch->closed = true;
    boost::system::error_code ignored;
    watch->descriptor.cancel(ignored);
    (void)watch->descriptor.release();
  }
  sockets_.clear();
  // The map is emptied first. Its shared_ptrs keep the transfers alive until each easy handle has
  // been removed from the multi handle.
  auto finishing = std::exchange(active_, {});
  for (auto& [easy, transfer] : finishing) curl().multi_remove_handle(multi_, easy);
}

// Not a coroutine: g++ 12 miscompiles a lambda inside one that copies the
// coroutine's parameters.
runtime::Task<void> CurlService::perform(std::shared_ptr<CurlTransfer> transfer) {
  auto initiation = [this, transfer = std::move(transfer)](auto handler) {
    // The handler is stored before start is posted, so finish can find it. start runs on the
    // strand, together with the other calls into the multi handle.
    transfer->on_done.emplace(std::move(handler));
    asio::post(strand_, [this, transfer] { start(transfer); });
  };
  return asio::async_initiate<decltype(asio::use_awaitable), void()>(std::move(initiation),
                                                                     asio::use_awaitable);
}

void CurlService::start(const std::shared_ptr<CurlTransfer>& transfer) {
  if (!multi_) {
    transfer->result = CURLE_FAILED_INIT;
    finish(*transfer);
    return;
  }
  active_.emplace(transfer->easy, transfer);
  if (const CURLMcode added = curl().multi_add_handle(multi_, transfer->easy); added != CURLM_OK) {
    active_.erase(transfer->easy);
    transfer->result = CURLE_FAILED_INIT;
    transfer->failure = curl().multi_strerror(added);
    finish(*transfer);
  }
}

void CurlService::finish(CurlTransfer& transfer) {
  // The handler is moved out and reset, so a transfer completes at most once. Posting it instead
  // of calling it resumes the waiting coroutine later on the strand, outside curl's callbacks.
  if (!transfer.on_done) return;
  boost::asio::any_completion_handler<void()> handler(std::move(*transfer.on_done));
  transfer.on_done.reset();
  asio::post(strand_, std::move(handler));
}

void CurlService::act(curl_socket_t socket, int flags) {
  int running = 0;
  curl().multi_socket_action(multi_, socket, flags, &running);
  collect_finished();
}

void CurlService::collect_finished() {
  int left = 0;
  while (CURLMsg* message = curl().multi_info_read(multi_, &left)) {
    // Only CURLMSG_DONE ends a transfer. A handle missing from active_ is still detached, but
    // nothing is posted for it.
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    curl().multi_remove_handle(multi_, easy);
    auto found = active_.find(easy);
    if (found == active_.end()) continue;
    std::shared_ptr<CurlTransfer> transfer = std::move(found->second);
    active_.erase(found);
    transfer->result = result;
    finish(*transfer);
  }
}

void CurlService::watch(curl_socket_t socket, int what) {
  auto found = sockets_.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found == sockets_.end()) return;
    found->second->closed = true;
    boost::system::error_code ignored;
    found->second->descriptor.cancel(ignored);
    (void)found->second->descriptor.release();
    sockets_.erase(found);
    return;
  }
  if (found == sockets_.end()) {
    auto created = std::make_shared<SocketWatch>(strand_, socket);
    boost::system::error_code error;
    created->descriptor.assign(socket, error);
    if (error) return;
    found = sockets_.emplace(socket, std::move(created)).first;
  }
  const std::shared_ptr<SocketWatch> watched = found->second;
  // A new mask replaces the old one. arm starts waits only for wanted directions not already
  // waited on; for example, CURL_POLL_INOUT after CURL_POLL_IN adds just the write wait.
  watched->wanted = what;
  arm(watched, Direction::kRead);
  arm(watched, Direction::kWrite);
}

// Waits for the socket to become ready in one direction, unless it already is:
// the reactor only reports new readiness, and curl may have left bytes unread.
void CurlService::arm(const std::shared_ptr<SocketWatch>& watched, Direction direction) {
  const int index = direction == Direction::kRead ? 0 : 1;
  const int wanted_bit = direction == Direction::kRead ? CURL_POLL_IN : CURL_POLL_OUT;
  if (watched->closed || (watched->wanted & wanted_bit) == 0 || watched->waiting[index]) return;
  watched->waiting[index] = true;
  const int flags = direction == Direction::kRead ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
  auto on_ready = [this, watched, direction, index, flags](boost::system::error_code error) {
    watched->waiting[index] = false;
    // An aborted wait or a closed watch ends the chain without calling curl.
    if (error || watched->closed) return;
    act(watched->socket, flags);
    arm(watched, direction);
  };
  const auto platform_direction = direction == Direction::kRead ? platform::SocketDirection::kRead
                                                                : platform::SocketDirection::kWrite;
  if (platform::socket_ready_now(watched->socket, platform_direction)) {
    asio::post(strand_, [on_ready = std::move(on_ready)]() mutable { on_ready({}); });
    return;
  }
  watched->descriptor.async_wait(direction == Direction::kRead
                                     ? asio::posix::stream_descriptor::wait_read
                                     : asio::posix::stream_descriptor::wait_write,
                                 std::move(on_ready));
}

void CurlService::set_timer(long timeout_ms) {
  // curl passes -1 when no timeout is pending. Otherwise a new expiry replaces the previous wait,
  // and 0 fires at once so act runs curl with CURL_SOCKET_TIMEOUT.
  if (timeout_ms < 0) {
    timer_.cancel();
    return;
  }
  timer_.expires_after(std::chrono::milliseconds(timeout_ms));
  timer_.async_wait([this](boost::system::error_code error) {
    if (!error) act(CURL_SOCKET_TIMEOUT, 0);
  });
}

// Static trampolines for curl's C callbacks. self is the service registered as SOCKETDATA or
// TIMERDATA, and returning 0 reports success to curl.
int CurlService::on_socket(CURL*, curl_socket_t socket, int what, void* self, void*) {
  static_cast<CurlService*>(self)->watch(socket, what);
  return 0;
}

int CurlService::on_timer(CURLM*, long timeout_ms, void* self) {
  static_cast<CurlService*>(self)->set_timer(timeout_ms);
  return 0;
}

}  // namespace olvane::net
