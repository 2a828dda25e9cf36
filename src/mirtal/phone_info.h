// PhoneInfo: the body of GET /api/info. Every field is absent unless the
// body is an object holding it with the right type: a text, or a
// non-negative integer (a negative number or a fraction counts as absent).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace olvane::mirtal {

struct PhoneInfo {
  std::optional<std::string> device;
  std::optional<std::string> android;
  std::optional<std::uint64_t> total_bytes;
  std::optional<std::uint64_t> used_bytes;
  std::optional<std::uint64_t> free_bytes;
  std::optional<std::uint64_t> file_count;
};

[[nodiscard]] PhoneInfo read_phone_info(const nlohmann::json& body);

}  // namespace olvane::mirtal
