/*
 * Reads a SearchQuery from a bridge argument. It hands read_record a table of the eight field
 * names, each marked required or optional, and a setter that converts each field into its member.
 * The setter finds the member by the field's position in that table.
 */
#include "search/search_query.h"

namespace olvane::bridge {
namespace {

Converted<std::optional<std::string>> to_optional_text(const ArgValue& value) {
  return to_optional(value, to_text);
}

Converted<std::optional<std::uint64_t>> to_optional_u64(const ArgValue& value) {
  // Sizes use the same 64-bit unsigned conversion as limit, wrapped as an optional.
  return to_optional(value, [](const ArgValue& v) { return to_unsigned(v, UnsignedWidth::kU64); });
}

}  // namespace

Converted<search::SearchQuery> ArgRecord<search::SearchQuery>::read(const ArgValue& value) {
  // The order of this table is the index that set_field switches on, so the two must change
  // together.
  static constexpr FieldSpec kFields[] = {
      {"query", FieldAbsence::kRequired},     {"root", FieldAbsence::kOptional},
      {"use_regex", FieldAbsence::kRequired}, {"extension", FieldAbsence::kOptional},
      {"min_size", FieldAbsence::kOptional},  {"max_size", FieldAbsence::kOptional},
      {"only_dirs", FieldAbsence::kRequired}, {"limit", FieldAbsence::kRequired},
  };
  search::SearchQuery query;
  const auto set_field = [&query](std::size_t index,
                                  const ArgValue* field) -> tl::expected<void, std::string> {
    switch (index) {
      case 0:
        return store_field(query.query, field, to_text);
      case 1:
        return store_field(query.root, field, to_optional_text);
      case 2:
        return store_field(query.use_regex, field, to_boolean);
      case 3:
        return store_field(query.extension, field, to_optional_text);
      case 4:
        return store_field(query.min_size, field, to_optional_u64);
      case 5:
        return store_field(query.max_size, field, to_optional_u64);
      case 6:
        return store_field(query.only_dirs, field, to_boolean);
      // Index 7, "limit"; a new field needs its own case before this default.
      default:
        return store_field(query.limit, field,
                           [](const ArgValue& v) { return to_unsigned(v, UnsignedWidth::kU64); });
    }
  };
  // The query is moved out only when read_record succeeds; otherwise its failure passes through
  // unchanged.
  return read_record(value, "SearchQuery", kFields, set_field).map([&query] {
    return std::move(query);
  });
}

}  // namespace olvane::bridge
