/*
 * Reads McpConfig and McpUiContext from command arguments through read_record. read_record is
 * given a table of field names with their absence rules and a setter called with each field's
 * index in that table. Each setter converts one field with store_field into a struct that starts
 * from its member initialisers. The switch cases and the table are linked only by index, so both
 * must keep the same order.
 */
#include "mcp/mcp_config.h"

namespace olvane::bridge {

Converted<mcp::McpConfig> ArgRecord<mcp::McpConfig>::read(const ArgValue& value) {
  // Indices 0 to 4 match the switch cases below; a new field needs an entry at the same position
  // in both places. Only the token may be absent.
  static constexpr FieldSpec kFields[] = {
      {"enabled", FieldAbsence::kRequired},     {"port", FieldAbsence::kRequired},
      {"allow_write", FieldAbsence::kRequired}, {"allow_cloud_mobile", FieldAbsence::kRequired},
      {"token", FieldAbsence::kDefault},
  };
  mcp::McpConfig config;
  const auto set_field = [&config](std::size_t index,
                                   const ArgValue* field) -> tl::expected<void, std::string> {
    switch (index) {
      case 0:
        return store_field(config.enabled, field, to_boolean);
      case 1:
        // The 16-bit width is passed to to_unsigned, so the narrowing cast only sees values that
        // conversion accepted for that width.
        return store_field(config.port, field, [](const ArgValue& v) {
          return to_unsigned(v, UnsignedWidth::kU16).map([](std::uint64_t port) {
            return static_cast<std::uint16_t>(port);
          });
        });
      case 2:
        return store_field(config.allow_write, field, to_boolean);
      case 3:
        return store_field(config.allow_cloud_mobile, field, to_boolean);
      // Index 4, the token, is converted as text.
      default:
        return store_field(config.token, field, to_text);
    }
  };
  // On success the filled config is moved out; on failure map passes read_record's error through
  // unchanged.
  return read_record(value, "McpConfig", kFields, set_field).map([&config] {
    return std::move(config);
  });
}

Converted<mcp::McpUiContext> ArgRecord<mcp::McpUiContext>::read(const ArgValue& value) {
  // All five fields are required.
  static constexpr FieldSpec kFields[] = {
      {"active_pane", FieldAbsence::kRequired},    {"left_path", FieldAbsence::kRequired},
      {"right_path", FieldAbsence::kRequired},     {"split_view", FieldAbsence::kRequired},
      {"selected_paths", FieldAbsence::kRequired},
  };
  mcp::McpUiContext context;
  const auto set_field = [&context](std::size_t index,
                                    const ArgValue* field) -> tl::expected<void, std::string> {
    switch (index) {
      case 0:
        return store_field(context.active_pane, field, to_text);
      case 1:
        return store_field(context.left_path, field, to_text);
      case 2:
        return store_field(context.right_path, field, to_text);
      case 3:
        return store_field(context.split_view, field, to_boolean);
      default:
        // Index 4, the selection, is converted as a list of texts.
        return store_field(context.selected_paths, field, to_text_list);
    }
  };
  return read_record(value, "McpUiContext", kFields, set_field).map([&context] {
    return std::move(context);
  });
}

}  // namespace olvane::bridge
