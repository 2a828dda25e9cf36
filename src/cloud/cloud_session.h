// CloudSession: one signed-in account, the record the vault keeps; and
// CloudAccountStatus, what the window, the PC share and the MCP server are told
// about each provider.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cloud/cloud_provider_kind.h"
#include "json/writer.h"

namespace olvane::cloud {

struct CloudSession {
  CloudProvider provider = CloudProvider::kGdrive;
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::uint64_t expires_at_secs = 0;
  std::string client_id;  // empty for a pasted token
  std::optional<std::string> client_secret;
  std::optional<std::string> tenant_id;
  std::optional<std::string> email;
  std::optional<std::string> display_name;
  std::uint64_t used_bytes = 0;
  std::uint64_t total_bytes = 0;
  bool zero_trace = false;  // kept in memory only

  bool operator==(const CloudSession&) const = default;
};

struct CloudAccountStatus {
  CloudProvider provider = CloudProvider::kGdrive;
  bool connected = false;
  std::optional<std::string> email;
  std::optional<std::string> display_name;
  std::uint64_t used_bytes = 0;
  std::uint64_t total_bytes = 0;
  bool zero_trace = true;
  std::string redirect_uri;
  std::optional<std::string> client_id_saved;
  bool can_refresh = false;
  bool token_expired = false;
};

inline constexpr const char* kCloudStatusEvent = "cloud-status-changed";

// Whole seconds since 1970 by the system clock, 0 before it.
[[nodiscard]] std::uint64_t now_unix_secs();

// The OAuth loopback redirect: "http://127.0.0.1:43822/callback" for Drive,
// "http://localhost:43821/callback" for OneDrive.
[[nodiscard]] std::string redirect_uri(CloudProvider provider);
[[nodiscard]] std::uint16_t oauth_port(CloudProvider provider);

// The status of a provider with or without a session, at `now`.
[[nodiscard]] CloudAccountStatus account_status(CloudProvider provider, const CloudSession* session,
                                                std::uint64_t now);

void write_account_status(json::Writer& writer, const CloudAccountStatus& status);
void write_account_statuses(json::Writer& writer, const std::vector<CloudAccountStatus>& statuses);

}  // namespace olvane::cloud
