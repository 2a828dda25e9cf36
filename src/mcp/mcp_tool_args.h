// How the MCP tools read their arguments. The arguments are one JSON value;
// its members count only when it is an object. Each reader returns the value
// or, for the required kinds, the Spanish text the client reads. Pure.
//
// required string: a string not blank once trimmed, kept as sent.
// optional string: a string not blank once trimmed, trimmed; else none.
// switch: only the literal true.
// count: an unsigned integer written without fraction or exponent; else none,
//        and the tool applies its default.
// paths: an array; its non-blank strings are kept as sent, other elements
//        dropped.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "operations/bulk_rename_rule.h"
#include "platform/result.h"

namespace olvane::mcp {

// The member `name` of `value` when `value` is an object holding it; else null.
[[nodiscard]] const nlohmann::json* json_member(const nlohmann::json& value, std::string_view name);

[[nodiscard]] Result<std::string> required_string_arg(const nlohmann::json& args,
                                                      std::string_view name);
[[nodiscard]] std::optional<std::string> optional_string_arg(const nlohmann::json& args,
                                                             std::string_view name);
[[nodiscard]] bool switch_arg(const nlohmann::json& args, std::string_view name);
[[nodiscard]] std::optional<std::uint64_t> count_arg(const nlohmann::json& args,
                                                     std::string_view name);
// The member "paths".
[[nodiscard]] Result<std::vector<std::string>> required_paths_arg(const nlohmann::json& args);

// The rename rule from the top-level members find, replace, use_regex,
// case_sensitive, prefix, suffix, case_mode (default "none"), numbering_start
// (any signed 64-bit integer; none when absent), numbering_pad (default 2) and
// include_extension.
[[nodiscard]] operations::BulkRenameRule rename_rule_from_args(const nlohmann::json& args);

// Whether `path`, trimmed, begins with "mirtal://".
[[nodiscard]] bool is_phone_path(std::string_view path);

}  // namespace olvane::mcp
