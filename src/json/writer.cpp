/*
 * Writes compact JSON into one string buffer. Each value call first goes through before_value,
 * which places commas using a stack with one flag per open container, plus a flag set by key that
 * suppresses the comma before a member's value. The begin_ calls push onto that stack and the end_
 * calls pop it without checking, so the caller must keep them balanced. Strings go through
 * append_quoted, which copies a plain ASCII prefix in one step and escapes the rest.
 */
#include "json/writer.h"

#include <charconv>
#include <cmath>

#include "json/float_format.h"
#include "platform/utf8.h"

namespace olvane::json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Takes text already known to be valid UTF-8. Bytes 0x80 and above pass unchanged; only quotes,
// backslashes and control bytes are rewritten. Unchanged bytes are copied as runs, flushed before
// each escape and once at the end.
void append_escaped_valid(std::string& out, std::string_view text) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + run, text.size() - run);
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  // One pass for the common case: plain ASCII that needs no escaping.
  std::size_t plain = 0;
  while (plain < text.size()) {
    const auto c = static_cast<unsigned char>(text[plain]);
    // Stops at the first control, non-ASCII, quote or backslash byte; everything after it takes
    // the slower path, even if the later bytes are plain.
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    ++plain;
  }
  out.append(text.data(), plain);
  const std::string_view rest = text.substr(plain);
  if (!rest.empty()) {
    if (platform::is_valid_utf8(rest)) {
      append_escaped_valid(out, rest);
    } else {
      // Only the remainder is sanitized; the prefix already copied is plain ASCII.
      append_escaped_valid(out, platform::sanitize_utf8(rest));
    }
  }
  out += '"';
}

void Writer::before_value() {
  // The value right after a key gets no comma, because any comma was already written before the
  // key.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // Top-level values have an empty stack and get no comma. Inside a container, the first item only
  // sets its flag, and each later item is preceded by a comma.
  if (!has_items_.empty()) {
    if (has_items_.back()) out_ += ',';
    has_items_.back() = true;
  }
}

Writer& Writer::begin_object() {
  before_value();
  out_ += '{';
  has_items_.push_back(false);
  return *this;
}

// Closing writes no comma and does not call before_value.
Writer& Writer::end_object() {
  out_ += '}';
  has_items_.pop_back();
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_ += '[';
  has_items_.push_back(false);
  return *this;
}

Writer& Writer::end_array() {
  out_ += ']';
  has_items_.pop_back();
  return *this;
}

Writer& Writer::key(std::string_view name) {
  before_value();
  append_quoted(out_, name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

Writer& Writer::string(std::string_view text) {
  before_value();
  append_quoted(out_, text);
  return *this;
}

Writer& Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::u64(std::uint64_t value) {
  before_value();
  char buffer[24];
  out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  return *this;
}

Writer& Writer::i64(std::int64_t value) {
  before_value();
  char buffer[24];
  out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  return *this;
}

Writer& Writer::f64(double value) {
  // NaN and infinity have no JSON form and are written as null.
  if (!std::isfinite(value)) return null();
  before_value();
  out_ += format_float(value);
  return *this;
}

Writer& Writer::optional_string(const std::optional<std::string>& text) {
  return text ? string(*text) : null();
}

Writer& Writer::string_list(const std::vector<std::string>& texts) {
  begin_array();
  for (const auto& text : texts) string(text);
  return end_array();
}

// Counts as one value for comma placement; its text is not checked.
Writer& Writer::raw(std::string_view json) {
  before_value();
  out_ += json;
  return *this;
}

}  // namespace olvane::json
