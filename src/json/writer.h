// A streaming JSON writer for the records that cross the bridge: fields are
// written in the order the code writes them, output is compact, strings that
// are not valid UTF-8 (Linux names can be any bytes) are written with U+FFFD in
// place of each bad sequence, non-finite floats become null. Large listings are
// written straight into one buffer without building a tree first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace olvane::json {

class Writer {
 public:
  Writer() { out_.reserve(256); }

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  // The member name of the next value inside an object.
  Writer& key(std::string_view name);

  Writer& string(std::string_view text);
  Writer& boolean(bool value);
  Writer& null();
  Writer& u64(std::uint64_t value);
  Writer& i64(std::int64_t value);
  Writer& f64(double value);
  Writer& optional_string(const std::optional<std::string>& text);
  Writer& string_list(const std::vector<std::string>& texts);
  // Splices an already written compact JSON value.
  Writer& raw(std::string_view json);

  // Room for `bytes` more output, so a large reply is not copied as it grows.
  Writer& reserve(std::size_t bytes) {
    out_.reserve(out_.size() + bytes);
    return *this;
  }

  const std::string& view() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();

  std::string out_;
  std::vector<bool> has_items_;
  bool after_key_ = false;
};

// Appends `text` as a quoted JSON string.
void append_quoted(std::string& out, std::string_view text);

}  // namespace olvane::json
