#include "json/bounded_parse.h"

namespace olvane::json {
namespace {

// Follows the events without keeping anything; stops at the first level past
// the limit or at the first syntax error, with its description.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string error;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& failure) override {
    error = failure.what();
    return false;
  }

 private:
  bool open() {
    if (++depth_ <= kMaxJsonDepth) return true;
    error = "JSON anidado a más de " + std::to_string(kMaxJsonDepth) + " niveles";
    return false;
  }

  std::size_t depth_ = 0;
};

}  // namespace

Result<nlohmann::json> parse_bounded(std::string_view text) {
  DepthCheck check;
  if (!nlohmann::json::sax_parse(text, &check)) return fail(std::move(check.error));
  return nlohmann::json::parse(text);
}

}  // namespace olvane::json
