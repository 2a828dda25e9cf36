// Reads the arguments of one command call by their camelCase keys and turns
// every failure into the full text the front end receives:
//   invalid args `path` for command `open_entry`: command open_entry missing required key path
// A handler reads its parameters in declaration order; the first reading
// that fails throws ArgumentRejected, which the dispatcher catches and
// replies, so later parameters are never read. Keys the command does not
// read are ignored; a key given twice at the top level counts with its last
// value. Pure; nothing here blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/arg_convert.h"
#include "bridge/arg_value.h"

namespace olvane::bridge {

// Thrown by every reading method of ArgReader; `text` is the whole reply.
struct ArgumentRejected {
  std::string text;
};

// "state not managed for field `{name}` on command `{command}`. You must call
// `.manage()` before using this command" (not wrapped like argument texts).
[[nodiscard]] std::string missing_state_text(std::string_view name, std::string_view command);

class ArgReader {
 public:
  // `payload` must outlive the reader.
  ArgReader(std::string_view command, const Payload& payload);

  [[nodiscard]] std::string text(std::string_view key) const;
  [[nodiscard]] bool boolean(std::string_view key) const;
  [[nodiscard]] std::uint64_t unsigned_int(std::string_view key, UnsignedWidth width) const;
  [[nodiscard]] std::vector<std::string> text_list(std::string_view key) const;

  // Absent or null keys read as none.
  [[nodiscard]] std::optional<std::string> optional_text(std::string_view key) const;
  [[nodiscard]] std::optional<bool> optional_boolean(std::string_view key) const;
  [[nodiscard]] std::optional<std::uint64_t> optional_unsigned(std::string_view key,
                                                               UnsignedWidth width) const;

  template <class R>
  [[nodiscard]] R record(std::string_view key) const {
    return take(key, ArgRecord<R>::read(require(key)));
  }

  template <class E>
  [[nodiscard]] E enumeration(std::string_view key) const {
    return take(key, to_enum<E>(require(key)));
  }

 private:
  // The value under `key` (null when absent); throws the bytes-payload text.
  const ArgValue* find(std::string_view key) const;
  // The value under `key`; throws the bytes-payload or missing-key text.
  const ArgValue& require(std::string_view key) const;
  // The value under `key`, or null when it is absent or JSON null; throws
  // the bytes-payload text.
  const ArgValue* lookup_optional(std::string_view key) const;
  [[noreturn]] void reject(std::string_view key, std::string_view detail) const;

  template <class T>
  T take(std::string_view key, Converted<T> converted) const {
    if (!converted) reject(key, converted.error());
    return std::move(*converted);
  }

  std::string command_;
  const Payload& payload_;
};

}  // namespace olvane::bridge
