/*
 * Reads a MirtalConnectRequest from a bridge argument: the five fields are listed in order with
 * their absence rules, and read_record calls set_field with each field's index and value, which
 * converts it into the request. The request is moved out only when every field succeeded.
 */
#include "mirtal/mirtal_connect_request.h"

namespace olvane::bridge {

Converted<mirtal::MirtalConnectRequest> ArgRecord<mirtal::MirtalConnectRequest>::read(
    const ArgValue& value) {
  // The order here fixes the indices set_field switches on: 0 mode, 1 host, 2 port, 3 serial, 4
  // pin.
  static constexpr FieldSpec kFields[] = {
      {"mode", FieldAbsence::kRequired}, {"host", FieldAbsence::kOptional},
      {"port", FieldAbsence::kOptional}, {"serial", FieldAbsence::kOptional},
      {"pin", FieldAbsence::kRequired},
  };
  const auto to_optional_text = [](const ArgValue& v) { return to_optional(v, to_text); };
  // The port is read at the 16-bit width before the narrowing cast.
  const auto to_optional_port = [](const ArgValue& v) {
    return to_optional(v, [](const ArgValue& port) {
      return to_unsigned(port, UnsignedWidth::kU16).map([](std::uint64_t number) {
        return static_cast<std::uint16_t>(number);
      });
    });
  };
  mirtal::MirtalConnectRequest request;
  const auto set_field = [&](std::size_t index,
                             const ArgValue* field) -> tl::expected<void, std::string> {
    switch (index) {
      case 0:
        return store_field(request.mode, field, to_text);
      case 1:
        return store_field(request.host, field, to_optional_text);
      case 2:
        return store_field(request.port, field, to_optional_port);
      case 3:
        return store_field(request.serial, field, to_optional_text);
      // Index 4: the PIN.
      default:
        return store_field(request.pin, field, to_text);
    }
  };
  // request is captured by reference and moved out only on success.
  return read_record(value, "MirtalConnectRequest", kFields, set_field).map([&request] {
    return std::move(request);
  });
}

}  // namespace olvane::bridge
