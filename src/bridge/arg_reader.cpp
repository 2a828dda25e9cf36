/*
 * Implements ArgReader's readers on one pattern: find the key, convert it with the arg_convert
 * functions, and hand the result to take, which throws through reject on failure. require makes an
 * absent key fatal before any conversion runs, while lookup_optional lets an absent key and JSON
 * null both read as none. reject prefixes every detail with the key and the command, so the
 * conversion texts never carry them.
 */
#include "bridge/arg_reader.h"

namespace olvane::bridge {

std::string missing_state_text(std::string_view name, std::string_view command) {
  return "state not managed for field `" + std::string(name) + "` on command `" +
         std::string(command) + "`. You must call `.manage()` before using this command";
}

ArgReader::ArgReader(std::string_view command, const Payload& payload)
    : command_(command), payload_(payload) {}

std::string ArgReader::text(std::string_view key) const { return take(key, to_text(require(key))); }

bool ArgReader::boolean(std::string_view key) const { return take(key, to_boolean(require(key))); }

std::uint64_t ArgReader::unsigned_int(std::string_view key, UnsignedWidth width) const {
  return take(key, to_unsigned(require(key), width));
}

std::vector<std::string> ArgReader::text_list(std::string_view key) const {
  return take(key, to_text_list(require(key)));
}

std::optional<std::string> ArgReader::optional_text(std::string_view key) const {
  const ArgValue* value = lookup_optional(key);
  if (value == nullptr) return std::nullopt;
  return take(key, to_text(*value));
}

std::optional<bool> ArgReader::optional_boolean(std::string_view key) const {
  const ArgValue* value = lookup_optional(key);
  if (value == nullptr) return std::nullopt;
  return take(key, to_boolean(*value));
}

std::optional<std::uint64_t> ArgReader::optional_unsigned(std::string_view key,
                                                          UnsignedWidth width) const {
  const ArgValue* value = lookup_optional(key);
  if (value == nullptr) return std::nullopt;
  return take(key, to_unsigned(*value, width));
}

const ArgValue* ArgReader::find(std::string_view key) const {
  if (std::holds_alternative<RawBytes>(payload_)) {
    // A bytes payload has no keys, so every reading fails here; reject does not return, so the get
    // below only ever sees an ArgValue payload.
    reject(key, "command " + command_ + " expected a value for key " + std::string(key) +
                    " but the IPC call used a bytes payload");
  }
  return std::get<ArgValue>(payload_).find_last(key);
}

const ArgValue& ArgReader::require(std::string_view key) const {
  const ArgValue* value = find(key);
  if (value == nullptr) {
    reject(key, "command " + command_ + " missing required key " + std::string(key));
  }
  return *value;
}

const ArgValue* ArgReader::lookup_optional(std::string_view key) const {
  const ArgValue* value = find(key);
  // A present value of the wrong type still goes on to conversion and is rejected, so
  // optional_boolean on "yes" throws rather than giving none.
  if (value == nullptr || value->is_null()) return nullptr;
  return value;
}

void ArgReader::reject(std::string_view key, std::string_view detail) const {
  throw ArgumentRejected{"invalid args `" + std::string(key) + "` for command `" + command_ +
                         "`: " + std::string(detail)};
}

}  // namespace olvane::bridge
