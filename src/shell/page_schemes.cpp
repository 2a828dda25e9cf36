#include "shell/page_schemes.h"

#include <memory>
#include <string>
#include <string_view>

namespace olvane::shell {
namespace {

struct PageScheme {
  const page::PageAssetTable* assets;
};

struct DataScheme {
  std::string name;
  const app::SchemeResponders* responders;
  runtime::UiThread* ui;
};

// "/assets/a.js?v=1" from "scheme://host/assets/a.js?v=1"; `host` receives the host.
std::string request_target(std::string_view uri, std::string* host) {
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

void finish(WebKitURISchemeRequest* request, const app::SchemeResponse& answer) {
  GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scheme = *static_cast<PageScheme*>(data);
  std::string host;
  const std::string target = request_target(webkit_uri_scheme_request_get_uri(request), &host);
  app::SchemeResponse answer;
  if (host == "localhost") {
    if (auto served = page::serve_page_asset(*scheme.assets, target)) {
      answer.status = 200;
      answer.headers.emplace_back("Content-Type", std::string(served->mime));
      answer.body = std::move(served->body);
    }
  }
  finish(request, answer);
}

app::HeaderList request_headers(WebKitURISchemeRequest* request) {
  app::HeaderList list;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return list;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer out) {
        static_cast<app::HeaderList*>(out)->emplace_back(name, value);
      },
      &list);
  return list;
}

void serve_data(WebKitURISchemeRequest* request, gpointer data) {
  const auto& scheme = *static_cast<DataScheme*>(data);
  std::string host;
  app::SchemeRequest incoming;
  incoming.target = request_target(webkit_uri_scheme_request_get_uri(request), &host);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  incoming.method = method != nullptr ? method : "GET";
  incoming.headers = request_headers(request);

  g_object_ref(request);
  auto held = std::shared_ptr<WebKitURISchemeRequest>(request, g_object_unref);
  runtime::UiThread* ui = scheme.ui;
  scheme.responders->handle(
      scheme.name, std::move(incoming), [held, ui](app::SchemeResponse answer) {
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
                      const app::SchemeResponders& responders, runtime::UiThread& ui) {
  webkit_web_context_register_uri_scheme(
      context, kPageScheme, serve_page, new PageScheme{&assets},
      [](gpointer data) { delete static_cast<PageScheme*>(data); });
  allow_scheme(context, kPageScheme);
  for (std::string_view name : app::kDataSchemes) {
    const std::string scheme(name);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), serve_data, new DataScheme{scheme, &responders, &ui},
        [](gpointer data) { delete static_cast<DataScheme*>(data); });
    allow_scheme(context, scheme.c_str());
  }
}

}  // namespace olvane::shell
