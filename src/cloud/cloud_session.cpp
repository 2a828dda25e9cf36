/*
 * Turns a provider and its optional session into the account facts shown outside, and writes them
 * as JSON. The same helpers give the clock in whole seconds and the loopback redirect for OAuth.
 * account_status starts from a status that holds only the provider and its redirect, and fills in
 * the account fields only when a session exists. write_account_status writes every field under a
 * fixed key, and write_account_statuses wraps those objects in one array.
 */
#include "cloud/cloud_session.h"

#include <chrono>

#include "cloud/cloud_provider.h"

namespace olvane::cloud {

std::uint64_t now_unix_secs() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock set before 1970 gives a negative count, which is clamped to 0 so the unsigned result
  // never wraps.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::uint16_t oauth_port(CloudProvider provider) {
  // Any provider other than Drive gets 43821.
  return provider == CloudProvider::kGdrive ? 43822 : 43821;
}

std::string redirect_uri(CloudProvider provider) {
  // The port comes from oauth_port, so the redirect text and the port always agree.
  const char* host = provider == CloudProvider::kGdrive ? "127.0.0.1" : "localhost";
  return std::string("http://") + host + ":" + std::to_string(oauth_port(provider)) + "/callback";
}

CloudAccountStatus account_status(CloudProvider provider, const CloudSession* session,
                                  std::uint64_t now) {
  CloudAccountStatus status;
  status.provider = provider;
  status.redirect_uri = redirect_uri(provider);
  // Without a session, connected stays false and zero_trace keeps the status default of true.
  if (!session) return status;
  status.connected = true;
  status.email = session->email;
  status.display_name = session->display_name;
  status.used_bytes = session->used_bytes;
  status.total_bytes = session->total_bytes;
  status.zero_trace = session->zero_trace;
  // An empty client_id, as with a pasted token, leaves client_id_saved unset rather than holding
  // an empty string.
  if (!session->client_id.empty()) status.client_id_saved = session->client_id;
  // With a refresh token the status never reports expiry. Without one, a session expiring at 1000
  // reads as expired from now = 970 onward.
  status.can_refresh = session->refresh_token.has_value();
  // The 30-second margin: a pasted token shows as expired a little early.
  status.token_expired = !status.can_refresh && now + 30 >= session->expires_at_secs;
  return status;
}

void write_account_status(json::Writer& writer, const CloudAccountStatus& status) {
  writer.begin_object();
  writer.key("provider")
      .string(bridge::ArgEnum<CloudProvider>::kVariants[static_cast<int>(status.provider)]);
  writer.key("connected").boolean(status.connected);
  writer.key("email").optional_string(status.email);
  writer.key("display_name").optional_string(status.display_name);
  writer.key("used_bytes").u64(status.used_bytes);
  writer.key("total_bytes").u64(status.total_bytes);
  writer.key("zero_trace").boolean(status.zero_trace);
  writer.key("redirect_uri").string(status.redirect_uri);
  writer.key("client_id_saved").optional_string(status.client_id_saved);
  writer.key("can_refresh").boolean(status.can_refresh);
  writer.key("token_expired").boolean(status.token_expired);
  writer.end_object();
}

void write_account_statuses(json::Writer& writer, const std::vector<CloudAccountStatus>& statuses) {
  writer.begin_array();
  for (const CloudAccountStatus& status : statuses) write_account_status(writer, status);
  writer.end_array();
}

}  // namespace olvane::cloud
