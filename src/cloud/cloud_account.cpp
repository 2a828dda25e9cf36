// Signing in with a pasted access token, and the account details both
// sign-ins fetch before a session is stored.
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_account_details.h"
#include "cloud/cloud_manager.h"
#include "platform/text_case.h"

namespace olvane::cloud {
namespace {

// Seconds added to the current time to give a pasted token's expiry: at now 1000, the session
// expires at 4500.
constexpr std::uint64_t kPastedTokenLifetime = 3500;

}  // namespace

// Trims Unicode white space, then strips every leading "Bearer " prefix: "  Bearer Bearer abc "
// becomes "abc".
std::string clean_pasted_token(std::string_view pasted) {
  std::string_view token = platform::trim_unicode_whitespace(pasted);
  while (token.starts_with("Bearer ")) token.remove_prefix(7);
  // The prefix pasted alone lost its space to the trim: there is no token.
  if (token == "Bearer") return {};
  return std::string(token);
}

// Calls the provider's account endpoint with the session's token and, only on success, copies
// name, email and quota into the session. A transport error, a non-success status or an unreadable
// body returns a failure and leaves the session as it was.
runtime::Task<Result<void>> fetch_account_info(const net::HttpClient& http,
                                               const CloudEndpoints& endpoints,
                                               CloudSession& session) {
  net::HttpRequest request;
  request.url = account_info_url(endpoints, session.provider);
  request.headers = {{"Authorization", "Bearer " + session.access_token}};
  const net::HttpResult reply = co_await http.send(std::move(request));
  if (!reply)
    co_return fail("Error conectando con " + provider_label(session.provider) + ": " +
                   reply.error());
  if (!reply->is_success())
    co_return fail(provider_label(session.provider) + " rechazó el acceso: " + reply->body);
  auto details = read_account_details(session.provider, reply->body);
  if (!details) co_return tl::unexpected(std::move(details.error()));
  session.display_name = std::move(details->display_name);
  session.email = std::move(details->email);
  session.used_bytes = details->used_bytes;
  session.total_bytes = details->total_bytes;
  co_return Result<void>();
}

runtime::Task<Result<std::vector<CloudAccountStatus>>> CloudManager::connect_token(
    CloudProvider provider, std::string token, bool remember) const {
  CloudSession session;
  session.provider = provider;
  session.access_token = clean_pasted_token(token);
  // Checked after cleaning, so a paste of only white space or a bare prefix is refused without any
  // request.
  if (session.access_token.empty()) co_return fail("El token de acceso está vacío");
  session.expires_at_secs = now_unix_secs() + kPastedTokenLifetime;
  session.zero_trace = !remember;
  // Nothing is stored unless the token worked against the account endpoint.
  const Result<void> fetched = co_await fetch_account_info(*http, *endpoints, session);
  if (!fetched) co_return tl::unexpected(fetched.error());
  {
    std::unique_lock lock(sessions->mutex);
    // Replaces any session already held for this provider.
    sessions->value.insert_or_assign(provider, std::move(session));
  }
  // Called only after the lock's scope has closed.
  save_vault();
  co_return account_statuses();
}

}  // namespace olvane::cloud
