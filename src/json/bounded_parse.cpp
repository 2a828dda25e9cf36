#include "json/bounded_parse.h"

namespace olvane::json {
namespace {

using Json = nlohmann::json;

// The parser's own value builder, with the levels it opens counted: the first
// level past the limit stops the parse, as does the first syntax error, and
// keeps its description. One pass builds the value and checks its depth.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(Json& root) : build_(root, false) {}

  std::string error;

  bool null() { return build_.null(); }
  bool boolean(bool value) { return build_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return build_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return build_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return build_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return build_.string(value); }
  bool binary(Json::binary_t& value) { return build_.binary(value); }
  bool start_object(std::size_t size) { return open() && build_.start_object(size); }
  bool key(Json::string_t& name) { return build_.key(name); }
  bool end_object() { return --depth_, build_.end_object(); }
  bool start_array(std::size_t size) { return open() && build_.start_array(size); }
  bool end_array() { return --depth_, build_.end_array(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) {
    error = failure.what();
    return false;
  }

 private:
  bool open() {
    if (++depth_ <= kMaxJsonDepth) return true;
    error = "JSON anidado a más de " + std::to_string(kMaxJsonDepth) + " niveles";
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> build_;
  std::size_t depth_ = 0;
};

}  // namespace

Result<Json> parse_bounded(std::string_view text) {
  Json value;
  BoundedBuilder builder(value);
  if (!Json::sax_parse(text, &builder)) return fail(std::move(builder.error));
  return value;
}

}  // namespace olvane::json
