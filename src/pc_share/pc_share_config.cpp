/*
 * Turns the bridge argument into a PcShareConfig: read_record goes through the five field specs
 * and passes each field, with its index in kFields, to set_field, which converts it and stores it
 * in the matching member.
 */
#include "pc_share/pc_share_config_reader.h"

namespace olvane::bridge {

Converted<pc_share::PcShareConfig> ArgRecord<pc_share::PcShareConfig>::read(const ArgValue& value) {
  // The order of these specs is the index that set_field switches on, so moving or adding one
  // means changing both together.
  static constexpr FieldSpec kFields[] = {
      {"enabled", FieldAbsence::kRequired},       {"write_enabled", FieldAbsence::kRequired},
      {"scope_mode", FieldAbsence::kRequired},    {"allowed_folders", FieldAbsence::kRequired},
      {"include_cloud", FieldAbsence::kRequired},
  };
  pc_share::PcShareConfig config;
  const auto set_field = [&config](std::size_t index,
                                   const ArgValue* field) -> tl::expected<void, std::string> {
    switch (index) {
      case 0:
        return store_field(config.enabled, field, to_boolean);
      case 1:
        return store_field(config.write_enabled, field, to_boolean);
      case 2:
        return store_field(config.scope_mode, field, to_text);
      case 3:
        return store_field(config.allowed_folders, field, to_text_list);
      default:
        // Index 4, include_cloud, is the only one that reaches default.
        return store_field(config.include_cloud, field, to_boolean);
    }
  };
  // The filled config is moved out only when read_record succeeds; otherwise its error is passed
  // on unchanged.
  return read_record(value, "PcShareConfig", kFields, set_field).map([&config] {
    return std::move(config);
  });
}

}  // namespace olvane::bridge
