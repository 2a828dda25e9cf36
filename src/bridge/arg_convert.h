// Conversions from an argument value to the types commands declare, with the
// rejection details worded as the front end expects them ("invalid type:
// string \"abc\", expected a boolean", "missing field `pin`", ...). Each
// conversion returns the value or that detail; the argument reader wraps the
// detail with the key and the command. Pure functions; nothing here blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "bridge/arg_value.h"

namespace olvane::bridge {

template <class T>
using Converted = tl::expected<T, std::string>;

// The text in double quotes with control, invisible and combining characters
// escaped: "a\"b" -> "\"a\\\"b\"", U+200B -> "\u{200b}". Printable non-ASCII
// characters are kept as they are.
[[nodiscard]] std::string debug_quote(std::string_view text);

enum class UnsignedWidth { kU16, kU32, kU64, kUsize };

[[nodiscard]] Converted<std::string> to_text(const ArgValue& value);
[[nodiscard]] Converted<bool> to_boolean(const ArgValue& value);
// A non-negative integer within the width; the width's name is what the
// rejection expects ("u16", "usize").
[[nodiscard]] Converted<std::uint64_t> to_unsigned(const ArgValue& value, UnsignedWidth width);
[[nodiscard]] Converted<std::int64_t> to_i64(const ArgValue& value);
[[nodiscard]] Converted<double> to_f64(const ArgValue& value);
[[nodiscard]] Converted<std::vector<std::string>> to_text_list(const ArgValue& value);

// Null is none; anything else goes through `convert`.
template <class F>
[[nodiscard]] auto to_optional(const ArgValue& value, F convert)
    -> Converted<std::optional<typename decltype(convert(value))::value_type>> {
  using T = typename decltype(convert(value))::value_type;
  if (value.is_null()) return std::optional<T>{};
  auto converted = convert(value);
  if (!converted) return tl::unexpected(std::move(converted.error()));
  return std::optional<T>{std::move(*converted)};
}

// An enumeration given as its variant name or as {"name": null}; the result
// is the variant's position in `variants`.
[[nodiscard]] Converted<std::size_t> to_enum_index(const ArgValue& value,
                                                   std::span<const std::string_view> variants);

// How a record field may be left out: kOptional fields may be absent from the
// object form only (absent = none); kDefault fields may be absent from both
// forms (absent = the field's default).
enum class FieldAbsence { kRequired, kOptional, kDefault };

struct FieldSpec {
  std::string_view name;
  FieldAbsence absence;
};

// Called once per field that is present, with its value, and once per
// optional or defaulted field that is absent, with null.
using SetField = std::function<tl::expected<void, std::string>(std::size_t index,
                                                               const ArgValue* value_or_null)>;

// Reads a record from its object form (keys in document order, unknown keys
// ignored, a key given twice refused) or its array form (field values in
// declaration order). The first failure wins. `record_name` is the type name
// the rejections show ("struct McpUiContext").
[[nodiscard]] tl::expected<void, std::string> read_record(const ArgValue& value,
                                                          std::string_view record_name,
                                                          std::span<const FieldSpec> fields,
                                                          const SetField& set_field);

// Specialised by every record a command reads:
//   static Converted<T> read(const ArgValue&);
template <class T>
struct ArgRecord;

// Specialised by every enumeration a command reads; the enumerators are
// 0..N-1 in the order of their wire names:
//   static constexpr std::array<std::string_view, N> kVariants;
template <class E>
struct ArgEnum;

template <class E>
[[nodiscard]] Converted<E> to_enum(const ArgValue& value) {
  return to_enum_index(value, ArgEnum<E>::kVariants).map([](std::size_t index) {
    return static_cast<E>(index);
  });
}

// Stores a converted field value, or passes its rejection on. A null value
// (an absent optional or defaulted field) leaves the target as it is.
template <class T, class F>
[[nodiscard]] tl::expected<void, std::string> store_field(T& target, const ArgValue* value,
                                                          F convert) {
  if (value == nullptr) return {};
  auto converted = convert(*value);
  if (!converted) return tl::unexpected(std::move(converted.error()));
  target = std::move(*converted);
  return {};
}

}  // namespace olvane::bridge
