// Access tokens: handed out while more than 60 seconds remain, renewed with
// the refresh-token grant otherwise.
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_json.h"
#include "cloud/cloud_manager.h"
#include "json/bounded_parse.h"
#include "net/url_encoding.h"
#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

using platform::trimmed;

// A token counts as due for renewal this many seconds before it expires.
constexpr std::uint64_t kRefreshMargin = 60;

net::HttpRequest refresh_request(const CloudEndpoints& endpoints, const CloudSession& session) {
  // The client id and the refresh token are trimmed. The refresh token is read unchecked here;
  // refresh_session only calls this after making sure it is set.
  std::vector<std::pair<std::string, std::string>> form = {
      {"client_id", trimmed(session.client_id)},
      {"refresh_token", trimmed(*session.refresh_token)},
      {"grant_type", "refresh_token"}};
  // OneDrive's grant also names kMicrosoftScope.
  if (session.provider == CloudProvider::kOnedrive) form.emplace_back("scope", kMicrosoftScope);
  // A secret that is blank after trimming is left out of the form.
  if (session.client_secret) {
    if (std::string secret = trimmed(*session.client_secret); !secret.empty())
      form.emplace_back("client_secret", std::move(secret));
  }
  net::HttpRequest request;
  request.method = "POST";
  // A session without a tenant passes "common" to token_url.
  request.url = token_url(endpoints, session.provider, session.tenant_id.value_or("common"));
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = net::form_body(form);
  return request;
}

}  // namespace

runtime::Task<Result<std::string>> CloudManager::access_token(CloudProvider provider) const {
  const std::optional<CloudSession> session = session_of(provider);
  if (!session) co_return fail(provider_label(provider) + " no está conectado");
  // With expires_at_secs 1000, the token is renewed from now = 940 onward, since 940 + 60 >= 1000.
  if (now_unix_secs() + kRefreshMargin >= session->expires_at_secs)
    co_return co_await refresh_session(provider);
  co_return session->access_token;
}

runtime::Task<Result<std::string>> CloudManager::refresh_session(CloudProvider provider) const {
  const std::optional<CloudSession> session = session_of(provider);
  if (!session) co_return fail(provider_label(provider) + " no está conectado");
  if (!session->refresh_token)
    co_return fail("La sesión de " + provider_label(provider) +
                   " expiró (el token temporal dura 1 hora). Haz clic en Reconectar para renovar "
                   "el acceso.");
  // The request is sent without holding the sessions lock. The session it uses is the copy read
  // above.
  const net::HttpResult reply = co_await http->send(refresh_request(*endpoints, *session));
  if (!reply)
    co_return fail("Error renovando sesión " + provider_label(provider) + ": " + reply.error());
  if (!reply->is_success())
    co_return fail("Tu sesión de " + provider_label(provider) +
                   " expiró o fue revocada. Haz clic en Reconectar para iniciar sesión de nuevo.");
  const auto body = json::parse_bounded(reply->body);
  if (!body) co_return tl::unexpected(body.error());
  std::optional<std::string> token = json_text(*body, {"access_token"});
  if (!token) co_return fail("No se pudo renovar el token");
  const std::uint64_t lifetime = token_lifetime(*body);
  const std::optional<std::string> new_refresh = json_text(*body, {"refresh_token"});
  {
    // The stored session is updated only if the provider still has one after the request.
    // Otherwise the new token is returned but not kept.
    std::unique_lock lock(sessions->mutex);
    if (auto found = sessions->value.find(provider); found != sessions->value.end()) {
      found->second.access_token = *token;
      // The lifetime is counted from when the reply is handled, not from when the request left.
      found->second.expires_at_secs = now_unix_secs() + lifetime;
      // A reply without a new refresh token keeps the old one.
      if (new_refresh) found->second.refresh_token = new_refresh;
    }
  }
  save_vault();
  co_return std::move(*token);
}

}  // namespace olvane::cloud
