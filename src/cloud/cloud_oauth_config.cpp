/*
 * Reads a CloudOAuthConfig from one command argument. read_record walks the field table, which
 * gives each field's name and whether it may be absent, and hands set_field a position in that
 * table. set_field converts that one field into the config under construction, and the filled
 * config is returned only when the whole read succeeds.
 */
#include "cloud/cloud_oauth_config.h"

namespace olvane::bridge {

Converted<cloud::CloudOAuthConfig> ArgRecord<cloud::CloudOAuthConfig>::read(const ArgValue& value) {
  static constexpr FieldSpec kFields[] = {
      {"provider", FieldAbsence::kRequired},         {"client_id", FieldAbsence::kRequired},
      {"client_secret", FieldAbsence::kOptional},    {"tenant_id", FieldAbsence::kOptional},
      {"remember_session", FieldAbsence::kRequired},
  };
  const auto to_optional_text = [](const ArgValue& v) { return to_optional(v, to_text); };
  cloud::CloudOAuthConfig config;
  const auto set_field = [&](std::size_t index,
                             const ArgValue* field) -> tl::expected<void, std::string> {
    // The case numbers are positions in kFields, so the table and this switch must be reordered
    // together. remember_session, the fifth entry, is reached through default.
    switch (index) {
      case 0:
        return store_field(config.provider, field, to_enum<cloud::CloudProvider>);
      case 1:
        return store_field(config.client_id, field, to_text);
      case 2:
        return store_field(config.client_secret, field, to_optional_text);
      case 3:
        return store_field(config.tenant_id, field, to_optional_text);
      default:
        return store_field(config.remember_session, field, to_boolean);
    }
  };
  // set_field captures config by reference, so its writes are what map moves out. On a failed
  // read, map passes the error through and config is discarded.
  return read_record(value, "CloudOAuthConfig", kFields, set_field).map([&config] {
    return std::move(config);
  });
}

}  // namespace olvane::bridge
