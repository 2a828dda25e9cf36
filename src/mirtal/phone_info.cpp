/*
 * Reads the JSON body of the phone's info reply into a PhoneInfo. Each field is taken only when
 * its value has the expected type, and a body that is not an object gives a PhoneInfo with every
 * field absent.
 */
#include "mirtal/phone_info.h"

namespace olvane::mirtal {
namespace {

std::optional<std::string> text_member(const nlohmann::json& body, const char* key) {
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<std::uint64_t> count_member(const nlohmann::json& body, const char* key) {
  const auto found = body.find(key);
  // is_number_unsigned is false for negative integers and for fractions, so those read as absent
  // rather than being wrapped or cut.
  if (found == body.end() || !found->is_number_unsigned()) return std::nullopt;
  return found->get<std::uint64_t>();
}

}  // namespace

PhoneInfo read_phone_info(const nlohmann::json& body) {
  if (!body.is_object()) return {};
  return PhoneInfo{text_member(body, "device"),      text_member(body, "android"),
                   count_member(body, "totalBytes"), count_member(body, "usedBytes"),
                   count_member(body, "freeBytes"),  count_member(body, "fileCount")};
}

}  // namespace olvane::mirtal
