// Signing in through the browser: the OAuth authorization-code grant with
// PKCE, its callback on a loopback listener, then the code exchanged for
// tokens and the account details read before the session is stored.
#include <boost/asio/this_coro.hpp>
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_json.h"
#include "cloud/cloud_manager.h"
#include "cloud/cloud_oauth_listener.h"
#include "cloud/cloud_pkce.h"
#include "json/bounded_parse.h"
#include "net/url_encoding.h"
#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

using platform::trimmed;

// Stands in when a refusal's error_description is not a string, or when there is neither a
// description nor an error text.
constexpr const char* kUnknownRefusal = "Error desconocido de autenticación";

// Absent, empty and all-whitespace text all become none, so a blank field behaves exactly like a
// missing one.
std::optional<std::string> non_empty_trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string kept = trimmed(*text);
  if (kept.empty()) return std::nullopt;
  return kept;
}

// What one flow made for itself before the browser opened.
struct Flow {
  CloudProvider provider;
  std::string client_id;
  std::optional<std::string> client_secret;
  std::string tenant;
  std::string redirect;
  PkceValues pkce;
};

std::string redirect_for(CloudProvider provider, std::uint16_t port) {
  const char* host = provider == CloudProvider::kGdrive ? "127.0.0.1" : "localhost";
  return std::string("http://") + host + ":" + std::to_string(port) + "/callback";
}

// The form carries the PKCE verifier that matches the challenge sent earlier. The scope is added
// only for OneDrive, and the client secret only when one was given.
net::HttpRequest code_exchange(const CloudEndpoints& endpoints, const Flow& flow,
                               const std::string& code) {
  std::vector<std::pair<std::string, std::string>> form = {{"client_id", flow.client_id},
                                                           {"code", code},
                                                           {"code_verifier", flow.pkce.verifier},
                                                           {"grant_type", "authorization_code"},
                                                           {"redirect_uri", flow.redirect}};
  if (flow.provider == CloudProvider::kOnedrive) form.emplace_back("scope", kMicrosoftScope);
  if (flow.client_secret) form.emplace_back("client_secret", *flow.client_secret);
  net::HttpRequest request;
  request.method = "POST";
  request.url = token_url(endpoints, flow.provider, flow.tenant);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = net::form_body(form);
  return request;
}

// Why the token endpoint refused: its description, else its error code.
std::string refusal_of(const nlohmann::json& body) {
  // A description that is present but not a string yields the unknown refusal, without falling
  // back to "error".
  if (const nlohmann::json* description = json_member(body, {"error_description"}))
    return description->is_string() ? description->get<std::string>() : kUnknownRefusal;
  return json_text(body, {"error"}).value_or(kUnknownRefusal);
}

// The session the token reply gives, before its account details.
Result<CloudSession> session_from_reply(const Flow& flow, const net::HttpResponse& reply,
                                        bool remember) {
  // The body is parsed before the status is checked, so a refusal's reason can be read. A body
  // that is not JSON fails whatever the status.
  const auto parsed = json::parse_bounded(reply.body);
  if (!parsed) return fail("Respuesta OAuth inválida: " + parsed.error().text);
  const nlohmann::json& body = *parsed;
  if (!reply.is_success()) return fail("OAuth rechazado: " + refusal_of(body));
  std::optional<std::string> access = json_text(body, {"access_token"});
  if (!access) return fail("No se recibió access_token");
  CloudSession session;
  session.provider = flow.provider;
  session.access_token = std::move(*access);
  session.refresh_token = json_text(body, {"refresh_token"});
  // Expiry is the current time plus the reply's lifetime, which is one hour when "expires_in" is
  // missing.
  session.expires_at_secs = now_unix_secs() + token_lifetime(body);
  session.client_id = flow.client_id;
  session.client_secret = flow.client_secret;
  session.tenant_id = flow.tenant;
  // A session not to be remembered is marked zero_trace.
  session.zero_trace = !remember;
  return session;
}

}  // namespace

// GCC 12 pairs Asio's coroutine frame allocation with the wrong deallocation
// and warns; the pair is Asio's own and matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
runtime::Task<Result<std::vector<CloudAccountStatus>>> CloudManager::connect_oauth(
    CloudOAuthConfig config) const {
  // The tenant defaults to "common"; the redirect and the PKCE values are filled in once the
  // client id has passed its check.
  Flow flow{config.provider,
            trimmed(config.client_id),
            non_empty_trimmed(config.client_secret),
            non_empty_trimmed(config.tenant_id).value_or("common"),
            {},
            {}};
  // This check runs before any port is bound or browser opened.
  if (flow.client_id.empty()) co_return fail("Debes ingresar un Client ID válido");
  flow.pkce = make_pkce();
  // The seams are copied once, so the port and the wait used throughout this flow stay consistent.
  const OAuthSeams seams = *oauth;
  const std::uint16_t port = seams.port_of(flow.provider);
  flow.redirect = redirect_for(flow.provider, port);
  // The listener is bound before the browser opens, so something is already listening when the
  // callback arrives. A failed bind ends the flow before the browser is shown.
  auto listener = OAuthListener::bind(co_await boost::asio::this_coro::executor, port);
  if (!listener) co_return tl::unexpected(listener.error());
  const std::string address = authorize_url(*endpoints, flow.provider, flow.tenant, flow.client_id,
                                            flow.redirect, flow.pkce.challenge, flow.pkce.state);
  // For OneDrive, the authorization address must parse as a URL with a query before it is opened.
  if (flow.provider == CloudProvider::kOnedrive) {
    if (auto parsed = net::url_query(address); !parsed) co_return fail(parsed.error());
  }
  const Opener& browser = *opener;
  // Opening the browser runs on a blocking worker. The lambda's references stay valid because the
  // coroutine waits for it to finish.
  const Result<void> opened = co_await runtime::run_blocking([&] { return browser.open(address); });
  if (!opened) co_return tl::unexpected(opened.error());

  const Result<CallbackQuery> callback =
      co_await listener->wait_for_callback(seams.wait, flow.pkce.state);
  if (!callback) co_return tl::unexpected(callback.error());
  // callback_code checks the error first, then the state, then the code.
  const Result<std::string> code = callback_code(*callback, flow.pkce.state);
  if (!code) co_return tl::unexpected(code.error());

  const net::HttpResult reply = co_await http->send(code_exchange(*endpoints, flow, *code));
  if (!reply) co_return fail("Error al intercambiar token OAuth: " + reply.error());
  Result<CloudSession> session = session_from_reply(flow, *reply, config.remember_session);
  if (!session) co_return tl::unexpected(session.error());
  // Account details are fetched before storing, so a failure here leaves any earlier session of
  // this provider in place.
  const Result<void> fetched = co_await fetch_account_info(*http, *endpoints, *session);
  if (!fetched) co_return tl::unexpected(fetched.error());
  {
    // insert_or_assign replaces a session already held for the provider.
    std::unique_lock lock(sessions->mutex);
    sessions->value.insert_or_assign(flow.provider, std::move(*session));
  }
  // The vault is saved only after the sessions lock is released.
  save_vault();
  co_return account_statuses();
}
#pragma GCC diagnostic pop

}  // namespace olvane::cloud
