/*
 * Implements the argument readers, each going through json_member, so an argument value that is
 * not an object behaves as if every member were absent. Blank means empty after
 * trim_unicode_whitespace; required strings and paths are tested for blankness but kept untrimmed,
 * while optional strings come back trimmed.
 */
#include "mcp/mcp_tool_args.h"

#include <limits>

#include "platform/text_case.h"

namespace olvane::mcp {
namespace {

using nlohmann::json;

bool is_blank(std::string_view text) { return platform::trim_unicode_whitespace(text).empty(); }

// The text of a string member as sent, empty allowed; `fallback` otherwise.
std::string text_or(const json& args, std::string_view name, std::string fallback) {
  const json* value = json_member(args, name);
  // Unlike optional_string_arg, this keeps empty and all-space strings, e.g. "replace": "" stays
  // empty and " " stays a single space.
  return value && value->is_string() ? value->get<std::string>() : std::move(fallback);
}

std::optional<std::int64_t> signed_integer_arg(const json& args, std::string_view name) {
  const json* value = json_member(args, name);
  if (!value) return std::nullopt;
  // The parser stores non-negative integers as unsigned, so they arrive here; e.g.
  // 9223372036854775808, one past the signed maximum, gives none.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  // A negative integer such as -1 is returned as is; floats, strings and other types give none.
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

const json* json_member(const json& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(name);
  return found == value.end() ? nullptr : &*found;
}

Result<std::string> required_string_arg(const json& args, std::string_view name) {
  const json* value = json_member(args, name);
  if (!value || !value->is_string() || is_blank(value->get_ref<const std::string&>()))
    return fail("Falta parámetro requerido '" + std::string(name) + "'");
  // Returns the text as sent, e.g. " a.txt " keeps both spaces.
  return value->get<std::string>();
}

std::optional<std::string> optional_string_arg(const json& args, std::string_view name) {
  const json* value = json_member(args, name);
  if (!value || !value->is_string()) return std::nullopt;
  const std::string_view trimmed =
      platform::trim_unicode_whitespace(value->get_ref<const std::string&>());
  if (trimmed.empty()) return std::nullopt;
  // E.g. "  docs  " gives "docs", and "   " gives none.
  return std::string(trimmed);
}

bool switch_arg(const json& args, std::string_view name) {
  const json* value = json_member(args, name);
  // The string "true" or the number 1 is not a switch; both read as false.
  return value && value->is_boolean() && value->get<bool>();
}

std::optional<std::uint64_t> count_arg(const json& args, std::string_view name) {
  // The parser keeps a number with a fraction or an exponent, and one beyond
  // 2^64 - 1, as a float, and a negative one as a signed integer.
  const json* value = json_member(args, name);
  if (!value || !value->is_number_unsigned()) return std::nullopt;
  return value->get<std::uint64_t>();
}

Result<std::vector<std::string>> required_paths_arg(const json& args) {
  const json* value = json_member(args, "paths");
  if (!value || !value->is_array()) return fail("Falta arreglo requerido 'paths'");
  std::vector<std::string> paths;
  for (const json& element : *value) {
    // E.g. ["a", "", 3, " "] keeps only "a"; an array with no such element gives the empty-array
    // error.
    if (element.is_string() && !is_blank(element.get_ref<const std::string&>()))
      paths.push_back(element.get<std::string>());
  }
  if (paths.empty()) return fail("El arreglo 'paths' no puede estar vacío");
  return paths;
}

operations::BulkRenameRule rename_rule_from_args(const json& args) {
  return operations::BulkRenameRule{
      .find = text_or(args, "find", ""),
      .replace = text_or(args, "replace", ""),
      .use_regex = switch_arg(args, "use_regex"),
      .case_sensitive = switch_arg(args, "case_sensitive"),
      .prefix = text_or(args, "prefix", ""),
      .suffix = text_or(args, "suffix", ""),
      .case_mode = text_or(args, "case_mode", "none"),
      .numbering_start = signed_integer_arg(args, "numbering_start"),
      .numbering_pad = count_arg(args, "numbering_pad").value_or(2),
      .include_extension = switch_arg(args, "include_extension"),
  };
}

bool is_phone_path(std::string_view path) {
  return platform::trim_unicode_whitespace(path).starts_with("mirtal://");
}

}  // namespace olvane::mcp
