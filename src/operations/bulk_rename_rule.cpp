/*
 * Reads a BulkRenameRule from an argument value. kFields names the ten fields in the struct's
 * order and marks which may be absent, and read_record is handed that table. set_field stores each
 * field by its index in the table, converting it as text, boolean, optional signed number or
 * unsigned 64-bit number. The filled rule is moved out only when read_record succeeds.
 */
#include "operations/bulk_rename_rule.h"

namespace olvane::bridge {

Converted<operations::BulkRenameRule> ArgRecord<operations::BulkRenameRule>::read(
    const ArgValue& value) {
  // A field's position here is the index set_field switches on; only numbering_start is optional.
  static constexpr FieldSpec kFields[] = {
      {"find", FieldAbsence::kRequired},          {"replace", FieldAbsence::kRequired},
      {"use_regex", FieldAbsence::kRequired},     {"case_sensitive", FieldAbsence::kRequired},
      {"prefix", FieldAbsence::kRequired},        {"suffix", FieldAbsence::kRequired},
      {"case_mode", FieldAbsence::kRequired},     {"numbering_start", FieldAbsence::kOptional},
      {"numbering_pad", FieldAbsence::kRequired}, {"include_extension", FieldAbsence::kRequired},
  };
  operations::BulkRenameRule rule;
  const auto set_field = [&rule](std::size_t index,
                                 const ArgValue* field) -> tl::expected<void, std::string> {
    switch (index) {
      case 0:
        return store_field(rule.find, field, to_text);
      case 1:
        return store_field(rule.replace, field, to_text);
      case 2:
        return store_field(rule.use_regex, field, to_boolean);
      case 3:
        return store_field(rule.case_sensitive, field, to_boolean);
      case 4:
        return store_field(rule.prefix, field, to_text);
      case 5:
        return store_field(rule.suffix, field, to_text);
      case 6:
        return store_field(rule.case_mode, field, to_text);
      case 7:
        return store_field(rule.numbering_start, field,
                           [](const ArgValue& v) { return to_optional(v, to_i64); });
      case 8:
        return store_field(rule.numbering_pad, field,
                           [](const ArgValue& v) { return to_unsigned(v, UnsignedWidth::kU64); });
      // Index 9, include_extension; a new field needs its own case above this one.
      default:
        return store_field(rule.include_extension, field, to_boolean);
    }
  };
  return read_record(value, "BulkRenameRule", kFields, set_field).map([&rule] {
    return std::move(rule);
  });
}

}  // namespace olvane::bridge
