/*
 * Maps each request that passed access to one answer. route parses the target into decoded
 * segments and picks a handler by the first segment and the method; handle_request checks access
 * before it and may add the session cookie after it. Command calls pass the body on as raw bytes
 * or parsed arguments, cross to the UI thread through call_on_ui and come back wrapped by
 * envelope. Scheme paths go to the application's responders and may stream, and every other GET
 * falls to the page asset table. Routes holds the shared configuration and references, plus the
 * test hooks' call log under its mutex.
 */
#include "devbridge/routes.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <nlohmann/json.hpp>
#include <vector>

#include "bridge/arg_value.h"
#include "devbridge/ui_call.h"
#include "json/writer.h"
#include "loopback_http/scheme_reply.h"

namespace olvane::devbridge {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kJsonType = "application/json";

Response json_response(unsigned version, std::string body) {
  Response response = status_response(http::status::ok, version, std::move(body));
  response.set(http::field::content_type, kJsonType);
  return response;
}

// Built in the reply's own buffer: a listing's reply can be tens of MB, written
// with room to spare, so the envelope goes around it in place.
std::string envelope(bridge::Reply reply) {
  // A success body is already JSON text, so it is wrapped unquoted: a body of [1,2] becomes
  // {"ok":[1,2]}.
  if (reply.ok) {
    std::string out = std::move(reply.body);
    out.insert(0, "{\"ok\":");
    out += '}';
    return out;
  }
  // A failure body is message text, so it is quoted and escaped as a JSON string: no such file
  // becomes {"err":"no such file"}.
  std::string out = "{\"err\":";
  json::append_quoted(out, reply.body);
  out += '}';
  return out;
}

bool is_octet_stream(const Request& request) {
  const std::string_view type = request[http::field::content_type];
  // Only the media type before any parameters counts, with trailing blanks trimmed and case
  // ignored, so "Application/Octet-Stream ; x=1" matches. An absent header gives an empty view,
  // which matches nothing.
  const std::string_view media = type.substr(0, type.find(';'));
  return boost::beast::iequals(media.substr(0, media.find_last_not_of(" \t") + 1),
                               "application/octet-stream");
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

runtime::Task<Routed> call_command(Routes& routes, Request& request, std::string command) {
  bridge::Payload payload;
  std::string args_json;
  // Raw bytes reach the command untouched and are logged as null, because the log holds JSON text.
  if (is_octet_stream(request)) {
    payload = bridge::RawBytes{std::move(request.body())};
    args_json = "null";
  } else {
    // An empty or whitespace-only body stands for an empty argument object. Any other body is
    // moved out of the request, and the header stays intact.
    args_json = is_blank(request.body()) ? "{}" : std::move(request.body());
    auto parsed = bridge::parse_arg_value(args_json);
    // Bad arguments never reach the UI thread; the answer is still 200, with the parser's message
    // in the err envelope.
    if (!parsed)
      co_return json_response(
          request.version(),
          envelope({false, "invalid JSON arguments: " + parsed.error(), nullptr}));
    payload = std::move(*parsed);
  }
  routes.log_call(command, args_json);
  bridge::Reply reply =
      co_await call_on_ui(routes.ui(), routes.dispatcher(), std::move(command), std::move(payload));
  // The hold is taken out before envelope consumes the reply. A reply that has one becomes a
  // HeldResponse, so the session keeps it alive until the write ends.
  auto hold = std::move(reply.hold);
  Response response = json_response(request.version(), envelope(std::move(reply)));
  if (!hold) co_return response;
  co_return HeldResponse{std::move(response), std::move(hold)};
}

Response emit_event(Routes& routes, const Request& request) {
  // The argument reader's parse first: it refuses nesting deeper than command
  // arguments may go, which would otherwise exhaust the stack below.
  if (auto checked = bridge::parse_arg_value(request.body()); !checked)
    return status_response(http::status::bad_request, request.version(),
                           "invalid JSON: " + checked.error());
  // Ordered, so the payload keeps its members in the order they were sent.
  const auto body = nlohmann::ordered_json::parse(request.body(), nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("event") ||
      !body["event"].is_string())
    return status_response(http::status::bad_request, request.version(),
                           "expected {\"event\":name,\"payload\":value}");
  // A missing payload becomes JSON null. The dump is compact, and invalid UTF-8 inside strings is
  // replaced instead of throwing.
  const auto payload = body.value("payload", nlohmann::ordered_json());
  routes.events().emit(
      body["event"].get<std::string>(),
      payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  return json_response(request.version(), "{\"ok\":null}");
}

Response queue_pick(Routes& routes, const Request& request) {
  const auto body = nlohmann::json::parse(request.body(), nullptr, false);
  const auto& queue = routes.config().queue_pick_answer;
  const bool is_cancel = body.is_object() && body.value("cancel", false) == true;
  const bool has_path = body.is_object() && body.contains("path") && body["path"].is_string();
  // Exactly one of the two forms must be sent, so both or neither is refused, and so is a config
  // with no queue function. A cancel member of false counts as no cancel.
  if (!queue || (is_cancel == has_path))
    return status_response(http::status::bad_request, request.version(),
                           "expected {\"path\":text} or {\"cancel\":true}");
  if (!queue(has_path ? std::optional(body["path"].get<std::string>()) : std::nullopt))
    return status_response(http::status::bad_request, request.version(), "path on no drive");
  return json_response(request.version(), "{\"ok\":null}");
}

// "/scheme/<scheme>/<rest>?<query>" asks the application's responder of
// <scheme> with the target "/<rest>?<query>", the method and every header.
runtime::Task<Routed> scheme_data(const Routes& routes, const Request& request,
                                  const boost::urls::url_view& url,
                                  const std::vector<std::string>& segments) {
  // The first segment is "scheme" and the second names the responder, so a path with fewer
  // segments has nothing to ask.
  if (segments.size() < 2) co_return status_response(http::status::not_found, request.version());
  bridge::SchemeRequest scheme;
  scheme.method = std::string(request.method_string());
  std::size_t index = 0;
  // Encoded segments after the first two are copied as sent: "/scheme/app/a%20b/c?x=1" gives the
  // target "/a%20b/c?x=1", and "/scheme/app" gives "/". The responder name, segments[1], is the
  // decoded one.
  for (auto segment : url.encoded_segments()) {
    if (index++ < 2) continue;
    scheme.target += '/';
    scheme.target += segment;
  }
  if (scheme.target.empty()) scheme.target = "/";
  if (url.has_query()) scheme.target += "?" + std::string(url.encoded_query());
  for (const auto& field : request) scheme.headers.emplace_back(field.name_string(), field.value());
  bridge::SchemeResponse answer =
      co_await loopback_http::ask_scheme(routes.schemes(), segments[1], std::move(scheme));
  if (answer.stream) co_return StreamedAnswer{std::move(answer)};
  co_return loopback_http::in_memory_response(std::move(answer), request.version());
}

Response page(const Routes& routes, const Request& request, bool is_asset) {
  auto served = page::serve_page_asset(routes.assets(), request.target());
  if (!served) return status_response(http::status::not_found, request.version());
  Response response = status_response(http::status::ok, request.version(), std::move(served->body));
  response.set(http::field::content_type, served->mime);
  // Only paths under /assets may be cached; the page itself is sent no-store.
  if (!is_asset) response.set(http::field::cache_control, "no-store");
  return response;
}

// GCC 12 with the sanitizers pairs Asio's coroutine frame allocation with the
// wrong deallocation here and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<Routed> route(Routes& routes, Request& request) {
  const unsigned version = request.version();
  const auto url = boost::urls::parse_origin_form(request.target());
  if (!url) co_return status_response(http::status::bad_request, version);
  std::vector<std::string> segments;
  // Segments are percent-decoded, so routing and the /ipc command name use decoded text.
  for (auto segment : url->segments()) segments.push_back(segment);
  const std::string_view first = segments.empty() ? std::string_view() : segments.front();
  const http::verb method = request.method();

  // Scheme paths are checked first because only they accept HEAD; after that, any method other
  // than GET or POST is answered 405.
  if (first == "scheme" && (method == http::verb::get || method == http::verb::head))
    co_return co_await scheme_data(routes, request, *url, segments);
  if (method != http::verb::get && method != http::verb::post)
    co_return status_response(http::status::method_not_allowed, version);
  // Test routes need exactly two segments. With hooks off, or with any other shape, a POST falls
  // to the 404 for POSTs below and a GET to the 404 for test paths, so a test path never serves
  // the page.
  if (first == "test" && routes.config().test_hooks && segments.size() == 2) {
    if (method == http::verb::post && segments[1] == "emit") co_return emit_event(routes, request);
    if (method == http::verb::post && segments[1] == "pick") co_return queue_pick(routes, request);
    if (method == http::verb::get && segments[1] == "calls")
      co_return json_response(version, routes.call_log_json());
  }
  if (method == http::verb::post) {
    if (first == "ipc" && segments.size() == 2)
      co_return co_await call_command(routes, request, segments[1]);
    co_return status_response(http::status::not_found, version);
  }
  if (first == "test") co_return status_response(http::status::not_found, version);
  if (first == "events" && segments.size() == 1) {
    // Only a WebSocket upgrade opens the stream; a plain GET is answered 426.
    if (boost::beast::websocket::is_upgrade(request)) co_return OpenEventStream{};
    co_return status_response(http::status::upgrade_required, version);
  }
  if (first == "origins" && segments.size() == 1)
    co_return json_response(version, routes.config().origins_json);
  co_return page(routes, request, first == "assets");
}
#pragma GCC diagnostic pop

}  // namespace

Routes::Routes(RouteConfig config, const page::PageAssetTable& assets, runtime::UiThread& ui,
               bridge::Dispatcher& dispatcher, bridge::EventHub& events,
               const bridge::SchemeResponders& schemes)
    : config_(std::move(config)),
      assets_(assets),
      ui_(ui),
      dispatcher_(dispatcher),
      events_(events),
      schemes_(schemes) {}

void Routes::log_call(std::string_view command, std::string_view args_json) {
  if (!config_.test_hooks) return;
  // The command is quoted, and the arguments go in as text that is already JSON. The entry is
  // built before the lock is taken.
  std::string entry = "{\"command\":";
  json::append_quoted(entry, command);
  entry += ",\"args\":";
  entry += args_json;
  entry += '}';
  std::lock_guard lock(log_mutex_);
  call_log_size_ += entry.size();
  call_log_.push_back(std::move(entry));
  // The oldest entries are dropped until the total fits, but the newest always stays: with the 4
  // MiB default, a single 5 MiB entry is kept on its own.
  while (call_log_size_ > config_.call_log_bytes && call_log_.size() > 1) {
    call_log_size_ -= call_log_.front().size();
    call_log_.pop_front();
  }
}

std::string Routes::call_log_json() const {
  std::lock_guard lock(log_mutex_);
  std::string out = "[";
  for (const std::string& entry : call_log_) {
    // Anything past the opening bracket means an entry is already in, so a comma goes before every
    // entry but the first; an empty log gives [].
    if (out.size() > 1) out += ',';
    out += entry;
  }
  out += ']';
  return out;
}

Response status_response(http::status status, unsigned version, std::string body) {
  Response response{status, version};
  if (!body.empty()) response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = std::move(body);
  response.prepare_payload();
  return response;
}

std::optional<Response> refuse_access(const Routes& routes, const RequestHeader& header) {
  // The decision uses the header alone, so the session can refuse before reading any body;
  // admission supplies the status to send.
  const Admission admission = admit(routes.config().access, header);
  if (admission.admitted()) return std::nullopt;
  return status_response(admission.status, header.version());
}

runtime::Task<Routed> handle_request(Routes& routes, Request& request) {
  const Admission admission = admit(routes.config().access, request);
  if (!admission.admitted()) co_return status_response(admission.status, request.version());
  Routed routed = co_await route(routes, request);
  // When the token came in the query, the answer sets the session cookie. Only a plain Response
  // carries it; held, streamed and upgrade answers do not.
  if (admission.token_from_query)
    if (auto* response = std::get_if<Response>(&routed))
      response->set(http::field::set_cookie, session_cookie(routes.config().access));
  co_return routed;
}

}  // namespace olvane::devbridge
