/*
 * Gets or creates a random key of kProtectionKeyBytes bytes, kept either in the desktop keyring
 * through libsecret or in a key file. Keyring items carry one attribute, purpose, and hold the key
 * as lower-case hex text; keyring_key looks for an unlocked item first and only then stores a new
 * one in the default collection. key_file_key reads the raw bytes and on a miss creates the file
 * exclusively. Key copies are passed to wipe on the failure paths.
 */
#include <fcntl.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <span>

#include "platform/data_protection.h"
#include "platform/private_file.h"
#include "platform/protection_key.h"
#include "platform/random.h"

namespace olvane::platform {
namespace {

// One string attribute, purpose, then a null entry that ends the attribute list.
const SecretSchema kKeySchema = {
    "org.olvane.ProtectionKey",
    SECRET_SCHEMA_NONE,
    {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};
constexpr const char* kPurpose = "cloud-vault";

// unique_ptr deleters, so each GLib object, list and table is released on every return path.
template <class T>
struct GObjectFree {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectFree<T>>;

struct ListFree {
  // g_list_free_full unrefs each item of the search result as well as freeing the list.
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
struct TableFree {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};

std::string new_key() {
  std::string key(kProtectionKeyBytes, '\0');
  fill_random(std::as_writable_bytes(std::span(key.data(), key.size())));
  return key;
}

// Two lower-case digits per byte: 32 bytes give 64 characters, the only length from_hex accepts.
std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::optional<std::string> from_hex(std::string_view hex) {
  if (hex.size() != 2 * kProtectionKeyBytes) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Upper-case digits are rejected, since to_hex never writes them.
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "a3" gives 10 * 16 + 3 = 163.
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// Only a bus the session names is asked: nothing is started on demand.
bool has_session_bus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The variable must be set and non-empty; otherwise no connection is attempted.
  return address && *address;
}

std::optional<std::string> stored_key(SecretService* service, GHashTable* attributes) {
  GError* error = nullptr;
  // The search error is dropped: a null list just runs the loop zero times and the caller sees no
  // key.
  std::unique_ptr<GList, ListFree> items(secret_service_search_sync(
      service, &kKeySchema, attributes, SECRET_SEARCH_LOAD_SECRETS, nullptr, &error));
  if (error) g_error_free(error);
  for (GList* node = items.get(); node; node = node->next) {
    auto* item = static_cast<SecretItem*>(node->data);
    // Locked items are skipped; reading them would require an unlock prompt.
    if (secret_item_get_locked(item)) continue;
    SecretValue* value = secret_item_get_secret(item);
    if (!value) continue;
    const char* text = secret_value_get_text(value);
    // An item whose text is not a valid key is skipped and the next one is tried.
    std::optional<std::string> key = text ? from_hex(text) : std::nullopt;
    secret_value_unref(value);
    if (key) return key;
  }
  return std::nullopt;
}

std::optional<std::string> store_new_key(SecretService* service, GHashTable* attributes) {
  GError* error = nullptr;
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error));
  if (error) g_error_free(error);
  // A locked keyring would have to ask the user to unlock it.
  if (!collection || secret_collection_get_locked(collection.get())) return std::nullopt;
  std::string key = new_key();
  std::string hex = to_hex(key);
  // The key is stored as hex text under the "text/plain" content type.
  SecretValue* value = secret_value_new(hex.c_str(), -1, "text/plain");
  wipe(hex);
  error = nullptr;
  GObjectPtr<SecretItem> item(secret_item_create_sync(
      collection.get(), &kKeySchema, attributes, "Olvane: clave de la bóveda de la nube", value,
      SECRET_ITEM_CREATE_NONE, nullptr, &error));
  secret_value_unref(value);
  if (error) g_error_free(error);
  // Creating the item failed: the fresh key is wiped and none is returned.
  if (!item) {
    wipe(key);
    return std::nullopt;
  }
  return key;
}

std::optional<std::string> read_key_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // One byte more than the key is read, so a longer file is told apart: a 33-byte file gives got
  // == 33 and is rejected.
  std::string key(kProtectionKeyBytes + 1, '\0');
  std::size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  if (got != kProtectionKeyBytes) {
    wipe(key);
    return std::nullopt;
  }
  key.resize(kProtectionKeyBytes);
  return key;
}

}  // namespace

std::optional<std::string> keyring_key(bool create) {
  if (!has_session_bus()) return std::nullopt;
  GError* error = nullptr;
  GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error));
  if (error) g_error_free(error);
  if (!service) return std::nullopt;
  // The table is created without free functions, so it never frees the static strings inserted
  // below; hence the const_casts.
  std::unique_ptr<GHashTable, TableFree> attributes(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(attributes.get(), const_cast<char*>("purpose"), const_cast<char*>(kPurpose));
  // An existing key always wins over making a new one.
  if (auto key = stored_key(service.get(), attributes.get())) return key;
  if (!create) return std::nullopt;
  return store_new_key(service.get(), attributes.get());
}

std::optional<std::string> key_file_key(const std::string& path, bool create) {
  if (auto key = read_key_file(path)) return key;
  if (!create) return std::nullopt;
  const auto slash = path.rfind('/');
  // A failure to create the folder is ignored; the write below reports the real error.
  if (slash != std::string::npos && slash > 0) (void)create_private_folder(path.substr(0, slash));
  std::string key = new_key();
  // Exclusive: a key file another save made first is the one to use.
  if (!write_new_file_exclusive(path, key, 0600)) {
    wipe(key);
    // Whatever made the write fail, the file on disk, if readable and exactly 32 bytes, is the key
    // to use.
    return read_key_file(path);
  }
  return key;
}

}  // namespace olvane::platform
