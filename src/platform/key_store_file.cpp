/*
 * Keeps string values under key paths in one JSON object file, and every call loads the whole file
 * afresh. set_string and delete_tree change the loaded copy and save it by writing a ".tmp"
 * sibling and moving it over the file. Key lookups go through stored_key, so a key keeps the
 * spelling it was first stored with. ordered_json keeps keys in file order.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/key_store.h"
#include "platform/private_file.h"
#include "platform/text_case.h"

namespace olvane::platform {
namespace {

using Keys = nlohmann::ordered_json;

// A missing, unreadable or malformed file holds no keys.
Keys load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Keys::object();
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text parses to a discarded value. That value is not an object,
  // so it also becomes an empty object.
  Keys keys = Keys::parse(text.str(), nullptr, false);
  return keys.is_object() ? keys : Keys::object();
}

tl::unexpected<KeyStoreError> failed(KeyStoreError::Stage stage, std::error_code error) {
  return tl::unexpected(KeyStoreError{stage, error});
}

tl::expected<void, KeyStoreError> save(const std::string& path, const Keys& keys) {
  // The folder is made first, and its failure is reported as kOpenKey. Failures writing or
  // renaming the temporary are reported as kSaveValue.
  const std::string folder = path.substr(0, path.rfind('/'));
  if (auto made = create_private_folder(folder); !made)
    return failed(KeyStoreError::Stage::kOpenKey, made.error());
  const std::string temporary = path + ".tmp";
  // The replace handler substitutes invalid UTF-8 instead of letting dump throw.
  const std::string text = keys.dump(2, ' ', false, Keys::error_handler_t::replace) + "\n";
  if (auto written = write_new_file(temporary, text, 0600); !written)
    return failed(KeyStoreError::Stage::kSaveValue, written.error());
  if (auto renamed = replace_file(temporary, path); !renamed) {
    ::unlink(temporary.c_str());
    return failed(KeyStoreError::Stage::kSaveValue, renamed.error());
  }
  return {};
}

// The stored spelling of `key`, compared ignoring ASCII case.
std::optional<std::string> stored_key(const Keys& keys, std::string_view key) {
  const std::string wanted = ascii_lower(key);
  // A linear scan in file order, where the first match wins. Example: "SOFTWARE\Olvane" finds a
  // stored "Software\Olvane" and returns that spelling.
  for (const auto& [name, values] : keys.items())
    if (ascii_lower(name) == wanted) return name;
  return std::nullopt;
}

bool is_within(std::string_view key, std::string_view tree) {
  const std::string lower = ascii_lower(key);
  const std::string top = ascii_lower(tree);
  // Example with tree "A\B": "a\b" and "a\b\c" are within it, but "a\bc" is not, because the next
  // character must be a backslash.
  return lower == top ||
         (lower.size() > top.size() && lower.starts_with(top) && lower[top.size()] == '\\');
}

}  // namespace

std::optional<std::string> key_store_path() {
  // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls back to HOME.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return std::string(config) + "/Olvane/registry.json";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return std::string(home) + "/.config/Olvane/registry.json";
}

std::optional<std::string> KeyStore::get_string(std::string_view key, std::string_view name) const {
  const Keys keys = load(path_);
  const auto stored = stored_key(keys, key);
  if (!stored) return std::nullopt;
  const Keys& values = keys[*stored];
  if (!values.is_object()) return std::nullopt;
  // Value names, unlike key paths, are matched case-sensitively.
  const auto value = values.find(std::string(name));
  if (value == values.end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

tl::expected<void, KeyStoreError> KeyStore::set_string(std::string_view key, std::string_view name,
                                                       std::string_view data) {
  Keys keys = load(path_);
  // Reusing the stored spelling keeps one entry per key, whatever case the caller uses. A key
  // holding something other than an object is replaced by an empty object.
  const std::string stored = stored_key(keys, key).value_or(std::string(key));
  if (!keys[stored].is_object()) keys[stored] = Keys::object();
  keys[stored][std::string(name)] = std::string(data);
  return save(path_, keys);
}

tl::expected<void, KeyStoreError> KeyStore::delete_tree(std::string_view key) {
  Keys keys = load(path_);
  Keys kept = Keys::object();
  for (const auto& [name, values] : keys.items())
    if (!is_within(name, key)) kept[name] = values;
  // When nothing matched, nothing is written, so a missing file is not created.
  if (kept.size() == keys.size()) return {};
  return save(path_, kept);
}

}  // namespace olvane::platform
