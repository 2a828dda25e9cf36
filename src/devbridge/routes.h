// The loopback bridge's routes: one HTTP request in, one answer out. No socket
// is seen here, so the whole surface is tested by calling handle_request.
//
//   GET  /, /assets/*, any other path   the page, from the asset table
//   POST /ipc/<command>                 a command call, answered {"ok":...} / {"err":"..."}
//   GET  /events                        WebSocket upgrade to the event stream
//   GET  /scheme/<scheme>/<path...>     the application's responder of the scheme
//                                       (HEAD too); its target is "/<path...>?<query>"
//   GET  /origins                       the scheme origins of this host, as JSON
//   POST /test/emit, GET /test/calls,   only with test hooks
//   POST /test/pick
//
// Access (Host, Origin, token) is checked first; see access.h. Routes is shared
// by every connection and safe to use from any thread once serving starts.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/dispatcher.h"
#include "bridge/events.h"
#include "bridge/scheme_responders.h"
#include "devbridge/access.h"
#include "page/page_assets.h"
#include "runtime/runtime.h"
#include "runtime/ui_thread.h"

namespace olvane::devbridge {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

struct RouteConfig {
  AccessPolicy access;
  bool test_hooks = false;
  // The body of GET /origins: where the page reaches each data scheme here.
  std::string origins_json = "{}";
  // Queues the answer of the next folder or file chooser: a Windows path, or
  // none for a cancel; false when the path is on no drive. POST /test/pick
  // with {"path": "C:\\..."} or {"cancel": true} reaches it.
  std::function<bool(std::optional<std::string>)> queue_pick_answer = nullptr;
  // The command log of the test hooks keeps the newest calls within this many
  // bytes (the newest always): a long run that sends thousands of paths per
  // call would otherwise grow it without end.
  std::size_t call_log_bytes = std::size_t{4} << 20;
};

// An admitted WebSocket upgrade of GET /events: the session opens the stream.
struct OpenEventStream {};
// A scheme answer whose body streams from its source: the session writes it.
struct StreamedAnswer {
  bridge::SchemeResponse answer;
};
// A command's answer with what its reply keeps until it has been sent.
struct HeldResponse {
  Response response;
  std::shared_ptr<const void> hold;
};
using Routed = std::variant<Response, OpenEventStream, StreamedAnswer, HeldResponse>;

class Routes {
 public:
  // Every reference must outlive the Routes.
  Routes(RouteConfig config, const page::PageAssetTable& assets, runtime::UiThread& ui,
         bridge::Dispatcher& dispatcher, bridge::EventHub& events,
         const bridge::SchemeResponders& schemes);
  Routes(const Routes&) = delete;
  Routes& operator=(const Routes&) = delete;

  const RouteConfig& config() const { return config_; }
  const page::PageAssetTable& assets() const { return assets_; }
  runtime::UiThread& ui() const { return ui_; }
  bridge::Dispatcher& dispatcher() const { return dispatcher_; }
  bridge::EventHub& events() const { return events_; }
  const bridge::SchemeResponders& schemes() const { return schemes_; }

  // The command log the test hooks read: kept only with test hooks on, oldest
  // calls dropped beyond RouteConfig::call_log_bytes.
  void log_call(std::string_view command, std::string_view args_json);
  std::string call_log_json() const;

 private:
  RouteConfig config_;
  const page::PageAssetTable& assets_;
  runtime::UiThread& ui_;
  bridge::Dispatcher& dispatcher_;
  bridge::EventHub& events_;
  const bridge::SchemeResponders& schemes_;
  mutable std::mutex log_mutex_;
  std::deque<std::string> call_log_;
  std::size_t call_log_size_ = 0;  // the bytes of call_log_'s entries
};

// A response with a plain-text body (or none) and its length set.
[[nodiscard]] Response status_response(boost::beast::http::status status, unsigned version,
                                       std::string body = {});

// The answer to a request from its header alone when access is refused; the
// session uses it before reading a body.
[[nodiscard]] std::optional<Response> refuse_access(const Routes& routes,
                                                    const RequestHeader& header);

// May move the body out of `request`; the header stays intact.
[[nodiscard]] runtime::Task<Routed> handle_request(Routes& routes, Request& request);

}  // namespace olvane::devbridge
