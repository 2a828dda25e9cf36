#include "bridge/arg_value.h"

#include <nlohmann/json.hpp>

namespace olvane::bridge {
namespace {

// Deeper nesting than this is refused, so that building and freeing a value
// can never exhaust the stack.
constexpr std::size_t kMaxDepth = 128;

// Builds an ArgValue from parser events, keeping every object member in the
// order met, duplicates included.
class ArgValueBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return place(ArgValue{nullptr}); }
  bool boolean(bool value) override { return place(ArgValue{value}); }
  bool number_integer(number_integer_t value) override {
    // The parser reports integers written with a minus sign here; the only
    // non-negative one is "-0", which is the float -0.0.
    if (value >= 0) return place(ArgValue{-0.0});
    return place(ArgValue{std::int64_t{value}});
  }
  bool number_unsigned(number_unsigned_t value) override {
    return place(ArgValue{std::uint64_t{value}});
  }
  bool number_float(number_float_t value, const string_t&) override {
    return place(ArgValue{double{value}});
  }
  bool string(string_t& value) override { return place(ArgValue{std::move(value)}); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(ArgValue{ArgValue::Object{}}); }
  bool key(string_t& value) override {
    pending_key_ = std::move(value);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(ArgValue{ArgValue::Array{}}); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    error_ = error.what();
    return false;
  }

  tl::expected<ArgValue, std::string> result(bool accepted) {
    if (!accepted) {
      if (error_.empty()) error_ = "recursion limit exceeded";
      return tl::unexpected(std::move(error_));
    }
    return std::move(root_);
  }

 private:
  ArgValue* insert(ArgValue value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    ArgValue& parent = *open_.back();
    if (auto* elements = std::get_if<ArgValue::Array>(&parent.data)) {
      elements->push_back(std::move(value));
      return &elements->back();
    }
    auto& members = std::get<ArgValue::Object>(parent.data);
    members.emplace_back(std::move(pending_key_), std::move(value));
    return &members.back().second;
  }

  bool place(ArgValue value) {
    insert(std::move(value));
    return true;
  }

  bool open(ArgValue container) {
    if (open_.size() >= kMaxDepth) return false;
    open_.push_back(insert(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  ArgValue root_;
  // The containers still open, outermost first. Each is the last element of
  // its parent, and a parent does not grow while its child is open, so these
  // pointers stay valid.
  std::vector<ArgValue*> open_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

const ArgValue* ArgValue::find_last(std::string_view key) const {
  const auto* members = get_if<Object>();
  if (members == nullptr) return nullptr;
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

tl::expected<ArgValue, std::string> parse_arg_value(std::string_view json) {
  ArgValueBuilder builder;
  const bool accepted = nlohmann::json::sax_parse(json.begin(), json.end(), &builder);
  return builder.result(accepted);
}

ArgValue to_arg_value(const nlohmann::json& json) {
  using Type = nlohmann::json::value_t;
  switch (json.type()) {
    case Type::boolean:
      return ArgValue{json.get<bool>()};
    case Type::number_integer: {
      const auto value = json.get<std::int64_t>();
      if (value >= 0) return ArgValue{static_cast<std::uint64_t>(value)};
      return ArgValue{value};
    }
    case Type::number_unsigned:
      return ArgValue{json.get<std::uint64_t>()};
    case Type::number_float:
      return ArgValue{json.get<double>()};
    case Type::string:
      return ArgValue{json.get<std::string>()};
    case Type::array: {
      ArgValue::Array elements;
      elements.reserve(json.size());
      for (const auto& element : json) elements.push_back(to_arg_value(element));
      return ArgValue{std::move(elements)};
    }
    case Type::object: {
      ArgValue::Object members;
      members.reserve(json.size());
      for (const auto& [key, value] : json.items()) members.emplace_back(key, to_arg_value(value));
      return ArgValue{std::move(members)};
    }
    case Type::null:
    case Type::binary:
    case Type::discarded:
      break;
  }
  return ArgValue{nullptr};
}

}  // namespace olvane::bridge
