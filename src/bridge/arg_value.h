// The arguments of one command call as they arrived: a JSON value that keeps
// object members in document order, duplicates included, and keeps negative
// integers, unsigned integers and floats apart. The argument reader needs all
// of that to word its rejections (a record key given twice, integer `-1` versus
// floating point `1.5`). Pure values; nothing here blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <utility>
#include <variant>
#include <vector>

namespace olvane::bridge {

struct ArgValue {
  using Array = std::vector<ArgValue>;
  using Member = std::pair<std::string, ArgValue>;
  using Object = std::vector<Member>;
  // std::int64_t holds negative integers only; a JSON integer without sign
  // that fits 64 bits is std::uint64_t; anything with a fraction or an
  // exponent is double.
  using Storage = std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double,
                               std::string, Array, Object>;

  Storage data;

  [[nodiscard]] bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }

  template <class T>
  [[nodiscard]] const T* get_if() const {
    return std::get_if<T>(&data);
  }

  // The value of the last member named `key`, as a JSON map would keep it;
  // null when this is not an object or has no such member.
  [[nodiscard]] const ArgValue* find_last(std::string_view key) const;
};

// A call whose arguments came as a raw byte body instead of JSON.
struct RawBytes {
  std::string bytes;
};

using Payload = std::variant<ArgValue, RawBytes>;

// Parses one JSON text (surrounding white space allowed, nothing after it).
// The error is the JSON parser's own message.
[[nodiscard]] tl::expected<ArgValue, std::string> parse_arg_value(std::string_view json);

// The same value from an nlohmann document (whose objects cannot hold
// duplicates); a non-negative signed integer becomes unsigned.
[[nodiscard]] ArgValue to_arg_value(const nlohmann::json& json);

}  // namespace olvane::bridge
