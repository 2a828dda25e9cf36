/*
 * Writes cloud sessions as the vault's JSON text and reads them back strictly. Writing emits one
 * object per session under twelve fixed keys. Reading parses through a SAX builder that refuses
 * duplicate keys, binary values and nesting past 128 levels, and requires the top level to be an
 * array. Each record, an object read by key or a 12-element array read by position, is turned into
 * a session, and one malformed record fails the whole read. The file also derives the default
 * vault path and the key file beside it.
 */
#include "cloud/cloud_vault.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>

#include "json/writer.h"
#include "platform/private_file.h"

namespace olvane::cloud {
namespace {

using nlohmann::json;

// open refuses any container that would make the stack deeper than 128.
constexpr std::size_t kMaxDepth = 128;
// kKeys and kRequired run in parallel, and session_from reads the values by these same positions.
constexpr std::array<std::string_view, 12> kKeys = {
    "provider",  "access_token", "refresh_token", "expires_at_secs", "client_id",   "client_secret",
    "tenant_id", "email",        "display_name",  "used_bytes",      "total_bytes", "zero_trace"};
// refresh_token, client_secret, tenant_id, email and display_name may be absent. All other keys
// must be present.
constexpr std::array<bool, 12> kRequired = {true,  true,  false, true, true, false,
                                            false, false, false, true, true, true};

// Builds the document, refusing a key twice in one object and nesting deeper
// than the limit.
class StrictBuilder : public nlohmann::json_sax<json> {
 public:
  json root;

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool value) override { return put(json(value)); }
  bool number_integer(number_integer_t value) override { return put(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return put(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return put(json(value)); }
  bool string(string_t& value) override { return put(json(std::move(value))); }
  // A binary value stops the parse.
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool key(string_t& name) override {
    // A key repeated in the same object stops the parse, rather than letting one value replace the
    // other.
    if (stack_.back()->contains(name)) return false;
    key_ = std::move(name);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // Returns where the value landed, so open can push a container it has just placed. Inside an
  // object, the value is stored under the key from the last key() call.
  json* put(json value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    return &(top[key_] = std::move(value));
  }
  bool open(json container) {
    if (stack_.size() + 1 > kMaxDepth) return false;
    stack_.push_back(put(std::move(container)));
    return true;
  }

  std::vector<json*> stack_;
  std::string key_;
};

bool take_text(const json& value, std::string& out) {
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

bool take_optional_text(const json* value, std::optional<std::string>& out) {
  // An absent value and a JSON null both leave the optional unset.
  if (!value || value->is_null()) return true;
  if (!value->is_string()) return false;
  out = value->get<std::string>();
  return true;
}

bool take_u64(const json& value, std::uint64_t& out) {
  // Only non-negative integers pass; for example, -1 and 3.0 are refused.
  if (!value.is_number_unsigned()) return false;
  out = value.get<std::uint64_t>();
  return true;
}

// The twelve values in key order, each null when absent.
std::optional<CloudSession> session_from(const std::array<const json*, 12>& values) {
  // Checks that every required key is present before any value is read.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (kRequired[i] && !values[i]) return std::nullopt;
  CloudSession session;
  const json& provider = *values[0];
  // The provider must be exactly "gdrive" or "onedrive". Any other value, or a non-string, rejects
  // the record.
  if (provider == "gdrive")
    session.provider = CloudProvider::kGdrive;
  else if (provider == "onedrive")
    session.provider = CloudProvider::kOnedrive;
  else
    return std::nullopt;
  // zero_trace has to be a JSON boolean; 0 or "false" is refused.
  if (!values[11]->is_boolean()) return std::nullopt;
  session.zero_trace = values[11]->get<bool>();
  const bool read =
      take_text(*values[1], session.access_token) &&
      take_optional_text(values[2], session.refresh_token) &&
      take_u64(*values[3], session.expires_at_secs) && take_text(*values[4], session.client_id) &&
      take_optional_text(values[5], session.client_secret) &&
      take_optional_text(values[6], session.tenant_id) &&
      take_optional_text(values[7], session.email) &&
      take_optional_text(values[8], session.display_name) &&
      take_u64(*values[9], session.used_bytes) && take_u64(*values[10], session.total_bytes);
  if (!read) return std::nullopt;
  return session;
}

std::optional<CloudSession> read_record(const json& record) {
  std::array<const json*, 12> values{};
  if (record.is_array()) {
    // The array form must have exactly 12 elements, in kKeys order.
    if (record.size() != kKeys.size()) return std::nullopt;
    for (std::size_t i = 0; i < kKeys.size(); ++i) values[i] = &record[i];
  } else if (record.is_object()) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      const auto found = record.find(kKeys[i]);
      // Keys the object form does not know are ignored.
      if (found != record.end()) values[i] = &*found;
    }
  } else {
    return std::nullopt;
  }
  return session_from(values);
}

}  // namespace

std::string write_vault_sessions(const std::vector<CloudSession>& sessions) {
  olvane::json::Writer writer;
  writer.begin_array();
  for (const CloudSession& session : sessions) {
    writer.begin_object();
    writer.key("provider")
        .string(session.provider == CloudProvider::kGdrive ? "gdrive" : "onedrive");
    writer.key("access_token").string(session.access_token);
    writer.key("refresh_token").optional_string(session.refresh_token);
    writer.key("expires_at_secs").u64(session.expires_at_secs);
    writer.key("client_id").string(session.client_id);
    writer.key("client_secret").optional_string(session.client_secret);
    writer.key("tenant_id").optional_string(session.tenant_id);
    writer.key("email").optional_string(session.email);
    writer.key("display_name").optional_string(session.display_name);
    writer.key("used_bytes").u64(session.used_bytes);
    writer.key("total_bytes").u64(session.total_bytes);
    writer.key("zero_trace").boolean(session.zero_trace);
    writer.end_object();
  }
  writer.end_array();
  return writer.take();
}

Result<std::vector<CloudSession>> read_vault_sessions(std::string_view text) {
  StrictBuilder builder;
  // The final true makes the parse strict, so anything after the document fails it.
  const bool parsed = json::sax_parse(text, &builder, json::input_format_t::json, true);
  if (!parsed || !builder.root.is_array()) return fail("vault: not a valid session array");
  std::vector<CloudSession> sessions;
  // A single bad record fails the whole read; no partial list is returned.
  for (const json& record : builder.root) {
    auto session = read_record(record);
    if (!session) return fail("vault: invalid session record");
    sessions.push_back(std::move(*session));
  }
  return sessions;
}

std::optional<std::string> default_vault_path() {
  const auto folder = platform::app_data_folder();
  if (!folder) return std::nullopt;
  return *folder + "/cloud_vault.dpapi";
}

std::string vault_key_path(const std::string& vault_path) {
  // rfind gives npos for a path without '/', and adding 1 wraps it to 0, so the result is just
  // "cloud_vault.key". "/x/cloud_vault.dpapi" gives "/x/cloud_vault.key".
  return vault_path.substr(0, vault_path.rfind('/') + 1) + "cloud_vault.key";
}

}  // namespace olvane::cloud
