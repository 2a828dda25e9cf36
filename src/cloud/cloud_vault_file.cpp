// The vault file: the remembered sessions sealed for this user. Saves are
// serialised and go through a private temporary sibling renamed over the
// vault, so a killed process never leaves half a vault; without a key nothing
// is written and the old file stays.
#include <mutex>
#include <shared_mutex>

#include "cloud/cloud_manager.h"
#include "cloud/cloud_vault.h"
#include "platform/data_protection.h"
#include "platform/file_removal.h"
#include "platform/private_file.h"
#include "platform/random.h"

namespace olvane::cloud {
namespace {

platform::ProtectionKeys keys_of(const CloudVault& vault) {
  return platform::ProtectionKeys{vault.key_file, vault.use_keyring};
}

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

void CloudManager::save_vault() const {
  if (!vault->path) return;
  const std::string& path = *vault->path;
  std::lock_guard saving(vault->save_mutex);
  std::vector<CloudSession> kept;
  {
    std::shared_lock lock(sessions->mutex);
    for (const auto& [provider, session] : sessions->value)
      if (!session.zero_trace) kept.push_back(session);
  }
  if (kept.empty()) {
    (void)platform::remove_file(path);
    return;
  }
  std::string plain = write_vault_sessions(kept);
  for (CloudSession& session : kept) {
    platform::wipe(session.access_token);
    if (session.refresh_token) platform::wipe(*session.refresh_token);
  }
  (void)platform::create_private_folder(folder_of(path));
  std::optional<std::string> sealed = platform::protect(plain, keys_of(*vault));
  platform::wipe(plain);
  if (!sealed) return;
  const std::string temporary = path + ".tmp-" + platform::unique_token();
  if (!platform::write_new_file_exclusive(temporary, *sealed, 0600) ||
      !platform::replace_file(temporary, path))
    (void)platform::remove_file(temporary);
}

void CloudManager::load_vault() const {
  if (!vault->path) return;
  std::string sealed;
  {
    auto reader = platform::FileReader::open(*vault->path, 64 * 1024);
    if (!reader) return;
    sealed.resize(reader->remaining());
    if (!reader->read_exact(sealed.data(), sealed.size())) return;
  }
  std::optional<std::string> plain = platform::unprotect(sealed, keys_of(*vault));
  if (!plain) return;
  auto loaded = read_vault_sessions(*plain);
  platform::wipe(*plain);
  if (!loaded) return;
  std::unique_lock lock(sessions->mutex);
  for (CloudSession& session : *loaded)
    sessions->value.insert_or_assign(session.provider, std::move(session));
}

}  // namespace olvane::cloud
