/*
 * Converts argument values into plain C++ values, turning each failure into a rejection text built
 * from two templates: invalid type, which names the kind of value found through describe_found,
 * and invalid value, which names the out-of-range number. debug_quote renders found strings for
 * those texts, escaping them through needs_unicode_escape and append_unicode_escape. read_record
 * calls a caller-supplied SetField per field index, so record types decide how each field converts
 * while this code checks presence, duplicates and array length. Every function is stateless and
 * returns the first rejection it meets.
 */
#include "bridge/arg_convert.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "json/float_format.h"
#include "platform/utf8.h"

namespace olvane::bridge {
namespace {

// Name and largest value of an unsigned width, used both for the range check and for the rejection
// text.
struct WidthInfo {
  std::string_view name;
  std::uint64_t max;
};

WidthInfo width_info(UnsignedWidth width) {
  switch (width) {
    case UnsignedWidth::kU16:
      return {"u16", std::numeric_limits<std::uint16_t>::max()};
    case UnsignedWidth::kU32:
      return {"u32", std::numeric_limits<std::uint32_t>::max()};
    case UnsignedWidth::kU64:
      // kU64 leaves the switch for the closing return, which also answers any value outside the
      // listed enumerators.
      break;
    case UnsignedWidth::kUsize:
      return {"usize", std::numeric_limits<std::size_t>::max()};
  }
  return {"u64", std::numeric_limits<std::uint64_t>::max()};
}

std::string backticked(std::string_view text) { return "`" + std::string(text) + "`"; }

std::string invalid_value(std::string found, std::string_view expected) {
  return "invalid value: " + found + ", expected " + std::string(expected);
}

std::string integer_text(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string integer_text(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  if (names.size() == 1) return backticked(names[0]);
  if (names.size() == 2) return backticked(names[0]) + " or " + backticked(names[1]);
  // Reached with three or more names; an empty span also lands here and yields only "one of ".
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += backticked(names[i]);
  }
  return text;
}

bool needs_unicode_escape(UChar32 c) {
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return c != ' ';
    default:
      return false;
  }
}

void append_unicode_escape(std::string& out, UChar32 c) {
  char hex[8];
  // Lower-case hex without leading zeros; eight bytes are enough because the largest code point
  // needs six digits.
  const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16).ptr;
  out += "\\u{";
  out.append(hex, end);
  out += '}';
}

// What was found, as rejections name it: null, boolean `true`, integer `5`,
// floating point `1.5`, string "abc", sequence, map.
std::string describe_found(const ArgValue& value) {
  struct Describe {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return b ? "boolean `true`" : "boolean `false`"; }
    std::string operator()(std::int64_t i) const { return integer_text(i); }
    std::string operator()(std::uint64_t u) const { return integer_text(u); }
    std::string operator()(double d) const {
      return "floating point `" + json::format_float(d) + "`";
    }
    std::string operator()(const std::string& s) const { return "string " + debug_quote(s); }
    std::string operator()(const ArgValue::Array&) const { return "sequence"; }
    std::string operator()(const ArgValue::Object&) const { return "map"; }
  };
  return std::visit(Describe{}, value.data);
}

std::string invalid_type(const ArgValue& found, std::string_view expected) {
  return "invalid type: " + describe_found(found) + ", expected " + std::string(expected);
}

}  // namespace

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  platform::for_each_utf8_sequence(text, [&out](UChar32 c, std::string_view sequence) {
    switch (c) {
      case '\0':
        out += "\\0";
        return;
      case '\t':
        out += "\\t";
        return;
      case '\r':
        out += "\\r";
        return;
      case '\n':
        out += "\\n";
        return;
      case '\\':
        out += "\\\\";
        return;
      case '"':
        out += "\\\"";
        return;
      default:
        break;
    }
    if (c < 0) {
      out += "\xEF\xBF\xBD";  // invalid UTF-8 shows as U+FFFD
    } else if (needs_unicode_escape(c)) {
      append_unicode_escape(out, c);
    } else {
      // Printable characters are copied as their original UTF-8 bytes, not re-encoded.
      out += sequence;
    }
  });
  out += '"';
  return out;
}

Converted<std::string> to_text(const ArgValue& value) {
  if (const auto* text = value.get_if<std::string>()) return *text;
  return tl::unexpected(invalid_type(value, "a string"));
}

Converted<bool> to_boolean(const ArgValue& value) {
  if (const auto* flag = value.get_if<bool>()) return *flag;
  return tl::unexpected(invalid_type(value, "a boolean"));
}

Converted<std::uint64_t> to_unsigned(const ArgValue& value, UnsignedWidth width) {
  const WidthInfo info = width_info(width);
  // For kU16, 70000 gives "invalid value: integer `70000`, expected u16"; any value held as a
  // signed integer is likewise an invalid value, while strings, floats and the rest are an invalid
  // type.
  if (const auto* number = value.get_if<std::uint64_t>()) {
    if (*number <= info.max) return *number;
    return tl::unexpected(invalid_value(integer_text(*number), info.name));
  }
  if (const auto* negative = value.get_if<std::int64_t>()) {
    return tl::unexpected(invalid_value(integer_text(*negative), info.name));
  }
  return tl::unexpected(invalid_type(value, info.name));
}

Converted<std::int64_t> to_i64(const ArgValue& value) {
  if (const auto* negative = value.get_if<std::int64_t>()) return *negative;
  if (const auto* number = value.get_if<std::uint64_t>()) {
    // 9223372036854775807 is the largest accepted; one more is refused with "expected i64".
    if (*number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(*number);
    }
    return tl::unexpected(invalid_value(integer_text(*number), "i64"));
  }
  return tl::unexpected(invalid_type(value, "i64"));
}

Converted<double> to_f64(const ArgValue& value) {
  if (const auto* number = value.get_if<double>()) return *number;
  // Integers widen to double, so magnitudes above 2^53 may round.
  if (const auto* number = value.get_if<std::uint64_t>()) return static_cast<double>(*number);
  if (const auto* number = value.get_if<std::int64_t>()) return static_cast<double>(*number);
  return tl::unexpected(invalid_type(value, "f64"));
}

Converted<std::vector<std::string>> to_text_list(const ArgValue& value) {
  const auto* elements = value.get_if<ArgValue::Array>();
  if (elements == nullptr) return tl::unexpected(invalid_type(value, "a sequence"));
  std::vector<std::string> texts;
  texts.reserve(elements->size());
  for (const ArgValue& element : *elements) {
    auto text = to_text(element);
    // The first non-string element's detail is passed on unchanged, without its position in the
    // list.
    if (!text) return tl::unexpected(std::move(text.error()));
    texts.push_back(std::move(*text));
  }
  return texts;
}

Converted<std::size_t> to_enum_index(const ArgValue& value,
                                     std::span<const std::string_view> variants) {
  const std::string* name = value.get_if<std::string>();
  const ArgValue* content = nullptr;
  if (const auto* members = value.get_if<ArgValue::Object>()) {
    // An empty map, or one with several keys, is refused before any name is looked up.
    if (members->size() != 1) return tl::unexpected(invalid_value("map", "map with a single key"));
    name = &members->front().first;
    content = &members->front().second;
  } else if (name == nullptr) {
    return tl::unexpected(invalid_type(value, "string or map"));
  }
  const auto found = std::find(variants.begin(), variants.end(), *name);
  if (found == variants.end()) {
    return tl::unexpected("unknown variant " + backticked(*name) + ", expected " +
                          one_of(variants));
  }
  // The name is checked before the content, so {"Dim": 1} reports the unknown variant; with
  // variants Light and Dark, both "Dark" and {"Dark": null} give 1.
  if (content != nullptr && !content->is_null()) {
    return tl::unexpected(invalid_type(*content, "unit"));
  }
  return static_cast<std::size_t>(found - variants.begin());
}

tl::expected<void, std::string> read_record(const ArgValue& value, std::string_view record_name,
                                            std::span<const FieldSpec> fields,
                                            const SetField& set_field) {
  if (const auto* members = value.get_if<ArgValue::Object>()) {
    // seen marks which fields were stored, so a repeated known key is refused and absent fields
    // can be filled afterwards; unknown keys never touch it, so an unknown key given twice passes.
    std::vector<bool> seen(fields.size(), false);
    for (const auto& [key, member] : *members) {
      const auto field = std::find_if(fields.begin(), fields.end(),
                                      [&key](const FieldSpec& spec) { return spec.name == key; });
      if (field == fields.end()) continue;
      const auto index = static_cast<std::size_t>(field - fields.begin());
      if (seen[index]) return tl::unexpected("duplicate field " + backticked(key));
      seen[index] = true;
      if (auto stored = set_field(index, &member); !stored) return stored;
    }
    // Absent fields are handled only after every present member, in field order, so a member's
    // conversion failure wins over a missing field.
    for (std::size_t index = 0; index < fields.size(); ++index) {
      if (seen[index]) continue;
      if (fields[index].absence == FieldAbsence::kRequired) {
        return tl::unexpected("missing field " + backticked(fields[index].name));
      }
      if (auto stored = set_field(index, nullptr); !stored) return stored;
    }
    return {};
  }

  if (const auto* elements = value.get_if<ArgValue::Array>()) {
    for (std::size_t index = 0; index < fields.size(); ++index) {
      // Element i fills field i; a short array may stop only where every remaining field is
      // kDefault.
      if (index < elements->size()) {
        if (auto stored = set_field(index, &(*elements)[index]); !stored) return stored;
      } else if (fields[index].absence == FieldAbsence::kDefault) {
        if (auto stored = set_field(index, nullptr); !stored) return stored;
      } else {
        // With three fields and one element, a second field that is not kDefault gives "invalid
        // length 1, expected struct Pin with 3 elements"; kOptional fields count as required in
        // this form.
        return tl::unexpected("invalid length " + std::to_string(index) + ", expected struct " +
                              std::string(record_name) + " with " + std::to_string(fields.size()) +
                              (fields.size() == 1 ? " element" : " elements"));
      }
    }
    // Extra elements are refused only after all fields were stored: four elements for three fields
    // gives "invalid length 4, expected fewer elements in array".
    if (elements->size() > fields.size()) {
      return tl::unexpected("invalid length " + std::to_string(elements->size()) +
                            ", expected fewer elements in array");
    }
    return {};
  }

  // Strings, numbers, booleans and null all end here.
  return tl::unexpected(invalid_type(value, "struct " + std::string(record_name)));
}

}  // namespace olvane::bridge
