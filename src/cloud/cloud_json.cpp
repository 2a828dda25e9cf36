/*
 * Reads typed values from parsed nlohmann JSON along a list of object keys. A missing member or
 * one of the wrong type gives nullopt, 0 or a default instead of an error. Each reader first walks
 * the keys through json_member.
 */
#include "cloud/cloud_json.h"

#include <charconv>

namespace olvane::cloud {

const nlohmann::json* json_member(const nlohmann::json& value,
                                  std::initializer_list<std::string_view> path) {
  const nlohmann::json* current = &value;
  // An empty path returns the value itself; any step into a non-object, such as an array or a
  // string, ends with nullptr.
  for (const std::string_view step : path) {
    if (!current->is_object()) return nullptr;
    const auto found = current->find(step);
    if (found == current->end()) return nullptr;
    current = &*found;
  }
  return current;
}

std::optional<std::string> json_text(const nlohmann::json& value,
                                     std::initializer_list<std::string_view> path) {
  const nlohmann::json* member = json_member(value, path);
  if (!member || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

std::uint64_t json_decimal_text(const nlohmann::json& value,
                                std::initializer_list<std::string_view> path) {
  const nlohmann::json* member = json_member(value, path);
  if (!member || !member->is_string()) return 0;
  std::string_view text = member->get_ref<const std::string&>();
  if (text.starts_with('+')) text.remove_prefix(1);
  // Only digits after an optional '+' count: "-5", " 7", "12kb" and a value beyond 64 bits all
  // give 0.
  if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

std::optional<std::uint64_t> json_unsigned(const nlohmann::json& value,
                                           std::initializer_list<std::string_view> path) {
  const nlohmann::json* member = json_member(value, path);
  if (!member) return std::nullopt;
  if (member->is_number_unsigned()) return member->get<std::uint64_t>();
  // Negative integers and any float give nullopt.
  if (member->is_number_integer() && member->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(member->get<std::int64_t>());
  return std::nullopt;
}

std::uint64_t token_lifetime(const nlohmann::json& token_answer) {
  constexpr std::uint64_t kHour = 3600;
  // A missing, negative or non-integer expires_in is taken as one hour.
  return json_unsigned(token_answer, {"expires_in"}).value_or(kHour);
}

}  // namespace olvane::cloud
