// Reading members out of provider answers: absent, null or of another type
// all read as "none". Pure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace olvane::cloud {

// The member at the end of `path` (each step an object member), or null.
[[nodiscard]] const nlohmann::json* json_member(const nlohmann::json& value,
                                                std::initializer_list<std::string_view> path);

[[nodiscard]] std::optional<std::string> json_text(const nlohmann::json& value,
                                                   std::initializer_list<std::string_view> path);

// A JSON string of decimal digits with an optional leading "+" that fits
// 64 bits; 0 otherwise (Drive's sizes and quotas).
[[nodiscard]] std::uint64_t json_decimal_text(const nlohmann::json& value,
                                              std::initializer_list<std::string_view> path);

// A JSON integer (no fraction, no exponent) from 0 to 2^64 - 1, or none.
[[nodiscard]] std::optional<std::uint64_t> json_unsigned(
    const nlohmann::json& value, std::initializer_list<std::string_view> path);

// A token answer's "expires_in" in seconds; an hour when it gives none.
[[nodiscard]] std::uint64_t token_lifetime(const nlohmann::json& token_answer);

}  // namespace olvane::cloud
