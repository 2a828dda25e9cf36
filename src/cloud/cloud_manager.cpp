/*
 * Builds the HTTP client, thumbnail permits, endpoints and vault of a CloudManager, and answers
 * account statuses, session lookups and disconnection. Readers hold the sessions lock only for one
 * lookup or copy. disconnect takes each part's lock in turn, never two at once, and saves the
 * vault and reports statuses only after releasing them.
 */
#include "cloud/cloud_manager.h"

#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace olvane::cloud {
namespace {

// Plain redirects are allowed only when the endpoints ask for plain HTTP. A failed creation is
// thrown, since a constructor cannot return a Result.
std::shared_ptr<const net::HttpClient> make_client(const boost::asio::any_io_executor& executor,
                                                   bool plain_http) {
  net::HttpClientOptions options;
  options.user_agent = kCloudUserAgent;
  options.allow_plain_redirects = plain_http;
  auto client = net::HttpClient::create(executor, std::move(options));
  if (!client) throw std::runtime_error("error inicializando cliente HTTP");
  return std::move(*client);
}

}  // namespace

CloudManager::CloudManager(const boost::asio::any_io_executor& executor,
                           CloudEndpoints endpoints_in, std::optional<std::string> vault_path)
    : http(make_client(executor, endpoints_in.plain_http)),
      thumb_permits(std::make_shared<runtime::AsyncSemaphore>(executor, kThumbFetches)),
      endpoints(std::make_shared<const CloudEndpoints>(std::move(endpoints_in))),
      vault(std::make_shared<CloudVault>()) {
  // The key file is derived only when there is a vault path; otherwise key_file stays empty. The
  // path is stored afterwards because it is moved.
  if (vault_path) vault->key_file = vault_key_path(*vault_path);
  vault->path = std::move(vault_path);
}

std::vector<CloudAccountStatus> CloudManager::account_statuses() const {
  // The time is read once, before locking, so both statuses are judged against the same instant.
  const std::uint64_t now = now_unix_secs();
  std::vector<CloudAccountStatus> statuses;
  std::shared_lock lock(sessions->mutex);
  // The order is fixed as Drive, then OneDrive; a provider without a session gets its status from
  // a null session.
  for (const CloudProvider provider : {CloudProvider::kGdrive, CloudProvider::kOnedrive}) {
    const auto found = sessions->value.find(provider);
    statuses.push_back(
        account_status(provider, found == sessions->value.end() ? nullptr : &found->second, now));
  }
  return statuses;
}

std::optional<CloudSession> CloudManager::session_of(CloudProvider provider) const {
  std::shared_lock lock(sessions->mutex);
  const auto found = sessions->value.find(provider);
  if (found == sessions->value.end()) return std::nullopt;
  // A copy is returned, so the caller holds no part of the lock.
  return found->second;
}

std::vector<CloudAccountStatus> CloudManager::disconnect(CloudProvider provider) const {
  {
    std::unique_lock lock(sessions->mutex);
    sessions->value.erase(provider);
  }
  {
    std::unique_lock lock(nodes->mutex);
    // Only nodes keyed under this provider are erased. Both blob caches below are cleared whole,
    // for both providers.
    std::erase_if(nodes->value,
                  [provider](const auto& node) { return node.first.first == provider; });
  }
  {
    std::lock_guard lock(ram_cache->mutex);
    ram_cache->value.clear();
  }
  {
    std::lock_guard lock(thumb_cache->mutex);
    thumb_cache->value.clear();
  }
  // This runs after every lock above has been released, and account_statuses takes the read lock
  // anew.
  save_vault();
  return account_statuses();
}

}  // namespace olvane::cloud
