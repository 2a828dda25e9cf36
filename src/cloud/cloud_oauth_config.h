// CloudOAuthConfig: the OAuth client the user brings for signing in to a
// cloud drive. Read from the `config` argument as an object or as an array
// of its five fields.
#pragma once

#include <optional>
#include <string>

#include "bridge/arg_convert.h"
#include "cloud/cloud_provider.h"

namespace olvane::cloud {

struct CloudOAuthConfig {
  CloudProvider provider = CloudProvider::kGdrive;
  std::string client_id;
  std::optional<std::string> client_secret;  // only confidential clients have one
  std::optional<std::string> tenant_id;      // Microsoft only
  bool remember_session = false;

  bool operator==(const CloudOAuthConfig&) const = default;
};

}  // namespace olvane::cloud

namespace olvane::bridge {

template <>
struct ArgRecord<cloud::CloudOAuthConfig> {
  static Converted<cloud::CloudOAuthConfig> read(const ArgValue& value);
};

}  // namespace olvane::bridge
