/*
 * Registers the page scheme and each data scheme with a WebKit context and answers their requests.
 * Page requests are answered at once from the asset table, and only for the host localhost. Data
 * requests become a SchemeRequest passed to the responders, and are finished on the UI thread
 * whenever their callback fires. Every answer goes through finish(), which wraps an in-memory or
 * streamed body in a GInputStream and copies the status and headers onto the WebKit response.
 */
#include "shell/page_schemes.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <string_view>

namespace olvane::shell {
namespace {

// User data for the page scheme; the asset table is borrowed, not owned.
struct PageScheme {
  const page::PageAssetTable* assets;
};

// User data for one data scheme: the name is copied, while the responders and UI thread are
// borrowed.
struct DataScheme {
  std::string name;
  const bridge::SchemeResponders* responders;
  runtime::UiThread* ui;
};

// "/assets/a.js?v=1" from "scheme://host/assets/a.js?v=1"; `host` receives the host.
std::string request_target(std::string_view uri, std::string* host) {
  // Without "://" the target is "/" and host keeps whatever the caller put in it.
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return "/";
  const std::string_view rest = uri.substr(scheme_end + 3);
  const auto slash = rest.find_first_of("/?#");
  *host = std::string(rest.substr(0, slash));
  if (slash == std::string_view::npos) return "/";
  std::string target(rest.substr(slash));
  if (target.front() != '/') target.insert(target.begin(), '/');
  return target;
}

// A GInputStream over a streamed body. GIO runs the blocking reads of an
// asynchronous read on a worker thread, one at a time, so the body is read
// neither on the UI thread nor by two threads at once.
struct OlvaneBodyStream {
  // The GInputStream instance must be the first member so that GObject casts between the two types
  // hold.
  GInputStream parent;
  bridge::StreamedBody* body;
};
struct OlvaneBodyStreamClass {
  GInputStreamClass parent_class;
};
G_DEFINE_TYPE(OlvaneBodyStream, olvane_body_stream, G_TYPE_INPUT_STREAM)

gssize olvane_body_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                               GError** error) {
  bridge::StreamedBody& body = *reinterpret_cast<OlvaneBodyStream*>(stream)->body;
  const auto got = body.read(static_cast<char*>(buffer), count);
  if (got) return static_cast<gssize>(*got);
  // On failure the error's errno value is mapped to the nearest GIO error code, and its message is
  // kept.
  g_set_error(error, G_IO_ERROR, g_io_error_from_errno(got.error().value()), "%s",
              got.error().message().c_str());
  return -1;
}

void olvane_body_stream_finalize(GObject* object) {
  // The stream owns the body copy made in body_stream and frees it when its last reference goes.
  delete reinterpret_cast<OlvaneBodyStream*>(object)->body;
  G_OBJECT_CLASS(olvane_body_stream_parent_class)->finalize(object);
}

void olvane_body_stream_class_init(OlvaneBodyStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = olvane_body_stream_finalize;
  G_INPUT_STREAM_CLASS(type)->read_fn = olvane_body_stream_read;
}

void olvane_body_stream_init(OlvaneBodyStream* stream) { stream->body = nullptr; }

GInputStream* body_stream(const bridge::SchemeResponse& answer) {
  // A streamed answer is copied into a new StreamedBody owned by the stream; otherwise the body
  // bytes are copied into a memory stream.
  if (answer.stream) {
    auto* stream =
        static_cast<OlvaneBodyStream*>(g_object_new(olvane_body_stream_get_type(), nullptr));
    stream->body = new bridge::StreamedBody(*answer.stream);
    return G_INPUT_STREAM(stream);
  }
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  return stream;
}

void finish(WebKitURISchemeRequest* request, const bridge::SchemeResponse& answer) {
  GInputStream* stream = body_stream(answer);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body_length()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // Content-Type is matched regardless of case and also set as the response's content type,
    // besides being kept among the headers.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  // The response and stream were created here, so their references are dropped once the request is
  // finished.
  g_object_unref(stream);
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scheme = *static_cast<PageScheme*>(data);
  std::string host;
  const std::string target = request_target(webkit_uri_scheme_request_get_uri(request), &host);
  bridge::SchemeResponse answer;
  // Other hosts, and paths with no asset, finish with the SchemeResponse as it was
  // default-constructed.
  if (host == "localhost") {
    if (auto served = page::serve_page_asset(*scheme.assets, target)) {
      answer.status = 200;
      answer.headers.emplace_back("Content-Type", std::string(served->mime));
      answer.body = std::move(served->body);
    }
  }
  finish(request, answer);
}

bridge::HeaderList request_headers(WebKitURISchemeRequest* request) {
  bridge::HeaderList list;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return list;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer out) {
        static_cast<bridge::HeaderList*>(out)->emplace_back(name, value);
      },
      &list);
  return list;
}

void serve_data(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scheme = *static_cast<DataScheme*>(data);
  std::string host;
  bridge::SchemeRequest incoming;
  incoming.target = request_target(webkit_uri_scheme_request_get_uri(request), &host);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A request with no method is treated as GET.
  incoming.method = method != nullptr ? method : "GET";
  incoming.headers = request_headers(request);

  // The responder may drop its copy of `held` last, on its own thread: the
  // request is unreferenced on the UI thread all the same.
  runtime::UiThread* ui = scheme.ui;
  // The extra reference keeps the request alive until the responder answers; the last copy of held
  // releases it through the posted unref.
  g_object_ref(request);
  auto held = std::shared_ptr<WebKitURISchemeRequest>(
      request, [ui](WebKitURISchemeRequest* done) { ui->post([done] { g_object_unref(done); }); });
  scheme.responders->handle(
      scheme.name, std::move(incoming), [held, ui](bridge::SchemeResponse answer) {
        // The request is finished on the UI thread, not on the responder's thread.
        ui->post([held, answer = std::move(answer)] { finish(held.get(), answer); });
      });
}

void allow_scheme(WebKitWebContext* context, const char* name) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, name);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name);
}

}  // namespace

void register_schemes(WebKitWebContext* context, const page::PageAssetTable& assets,
                      const bridge::SchemeResponders& responders, runtime::UiThread& ui) {
  // The context frees the PageScheme through this destroy callback once it no longer needs the
  // handler.
  webkit_web_context_register_uri_scheme(
      context, kPageScheme, serve_page, new PageScheme{&assets},
      [](gpointer data) { delete static_cast<PageScheme*>(data); });
  allow_scheme(context, kPageScheme);
  // Each data scheme gets its own DataScheme and, like the page scheme, is marked secure and
  // CORS-enabled.
  for (std::string_view name : bridge::kDataSchemes) {
    const std::string scheme(name);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), serve_data, new DataScheme{scheme, &responders, &ui},
        [](gpointer data) { delete static_cast<DataScheme*>(data); });
    allow_scheme(context, scheme.c_str());
  }
}

}  // namespace olvane::shell
