// CloudManager: the cloud accounts and their caches. Its parts are shared with
// the PC share and MCP servers (a copy holds the same parts); each lock is held
// for one lookup, store or copy only, never across a request.
//
// The asynchronous operations run on the task runtime; the rest is short and
// may run on any thread (the vault's save and load touch the disk briefly).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cloud/cloud_browser.h"
#include "cloud/cloud_endpoints.h"
#include "cloud/cloud_node.h"
#include "cloud/cloud_oauth_config.h"
#include "cloud/cloud_oauth_seams.h"
#include "cloud/cloud_provider.h"
#include "cloud/cloud_session.h"
#include "cloud/cloud_vault.h"
#include "fs/dir_listing.h"
#include "net/http_client.h"
#include "platform/result.h"
#include "preview/file_preview.h"
#include "preview/query_param.h"
#include "runtime/async_semaphore.h"
#include "runtime/guarded.h"
#include "runtime/lru_cache.h"
#include "runtime/runtime.h"

namespace olvane::cloud {

inline constexpr std::size_t kRamCacheSize = 24;
inline constexpr std::size_t kThumbCacheSize = 320;
inline constexpr std::size_t kThumbFetches = 8;
inline constexpr const char* kCloudUserAgent = "Olvane/0.1 (Windows 11; Dovo-Veve Dedev Avezuzav)";

using Bytes = std::shared_ptr<const std::string>;
using SessionMap = std::map<CloudProvider, CloudSession>;
using NodeMap = std::map<std::pair<CloudProvider, std::string>, CloudNode>;

// A previewed file or a thumbnail held in memory, with the MIME type it is
// served as. Copies share the bytes.
struct CachedBlob {
  std::string mime;
  Bytes bytes;
};
using BlobLru = runtime::LruCache<std::string, CachedBlob>;

// Where the vault lives and the lock that keeps two saves from interleaving.
struct CloudVault {
  std::optional<std::string> path;  // none: no vault at all
  std::string key_file;
  bool use_keyring = true;
  std::mutex save_mutex;
};

struct CloudManager {
  // Builds the HTTP client and the empty parts; throws std::runtime_error
  // "error inicializando cliente HTTP" when the client cannot start.
  CloudManager(const boost::asio::any_io_executor& executor, CloudEndpoints endpoints = {},
               std::optional<std::string> vault_path = default_vault_path());

  std::shared_ptr<const net::HttpClient> http;
  runtime::SharedRwLocked<SessionMap> sessions = std::make_shared<runtime::RwLocked<SessionMap>>();
  runtime::SharedRwLocked<NodeMap> nodes = std::make_shared<runtime::RwLocked<NodeMap>>();
  // Preview key (32 lower-case hex digits) -> previewed image or PDF.
  runtime::SharedLocked<BlobLru> ram_cache =
      std::make_shared<runtime::Locked<BlobLru>>(kRamCacheSize);
  // Lower-cased cloud path -> thumbnail as the provider sent it.
  runtime::SharedLocked<BlobLru> thumb_cache =
      std::make_shared<runtime::Locked<BlobLru>>(kThumbCacheSize);
  std::shared_ptr<runtime::AsyncSemaphore> thumb_permits;
  std::shared_ptr<const CloudEndpoints> endpoints;
  std::shared_ptr<CloudVault> vault;
  std::shared_ptr<Opener> opener = std::make_shared<Opener>(Opener::desktop());
  // Where the browser sign-in listens and how long it waits; set before the
  // first command runs (tests replace them), read-only afterwards.
  std::shared_ptr<OAuthSeams> oauth = std::make_shared<OAuthSeams>();

  // Both providers, Google Drive first.
  [[nodiscard]] std::vector<CloudAccountStatus> account_statuses() const;
  // The session of a provider, copied out under the read lock.
  [[nodiscard]] std::optional<CloudSession> session_of(CloudProvider provider) const;

  // Drops the provider's session and nodes, empties both caches, saves the
  // vault; returns the statuses to announce.
  std::vector<CloudAccountStatus> disconnect(CloudProvider provider) const;

  // The provider's token, renewed when 60 seconds or less remain.
  runtime::Task<Result<std::string>> access_token(CloudProvider provider) const;
  // Renews the token with the refresh grant and stores it.
  runtime::Task<Result<std::string>> refresh_session(CloudProvider provider) const;

  // One folder of a connected drive, sorted, with its breadcrumbs.
  runtime::Task<Result<fs::RemoteListing>> list_dir(std::string path, std::string sort_by,
                                                    std::string sort_dir) const;

  // Connects from a pasted access token; the statuses to announce, then the
  // provider's own.
  runtime::Task<Result<std::vector<CloudAccountStatus>>> connect_token(CloudProvider provider,
                                                                       std::string token,
                                                                       bool remember) const;

  // The preview of a cloud file, fetched into memory: the first 256 KiB of a
  // text, an image or PDF document (a Google document exported to PDF) kept
  // in ram_cache under a new key and streamed from
  // "<ram_origin>/ram?key=<key>", any other file downloaded only to be named
  // binary. Reads at most 256 KiB of a text and 20 MiB of anything else.
  runtime::Task<Result<preview::FilePreview>> preview_file(std::string path,
                                                           std::string ram_origin) const;

  // The provider's thumbnail of a cloud item, cached under the lower-cased
  // path; at most 8 fetches at a time, 8 MiB each.
  runtime::Task<Result<CachedBlob>> fetch_thumbnail(std::string path) const;

  // The in-memory file of a preview key, which becomes the most recently
  // used; none once evicted or dropped.
  [[nodiscard]] std::optional<CachedBlob> serve_ram_key(std::string_view key) const;

  // The answer to "...?key=<key>": 200 with the file, 400 without a usable
  // key, 404 for an unknown one.
  [[nodiscard]] preview::HttpAnswer serve_ram_preview(std::string_view uri) const;
  // Connects through the browser with the user's OAuth client; the statuses
  // to announce, then the provider's own. Waits for the browser at most
  // oauth->wait.
  runtime::Task<Result<std::vector<CloudAccountStatus>>> connect_oauth(
      CloudOAuthConfig config) const;

  // Rewrites or deletes the vault from the sessions; never fails.
  void save_vault() const;
  // Reads the vault into the sessions (start-up); a vault that cannot be
  // read, opened or parsed is ignored as a whole.
  void load_vault() const;
};

// Fills the account details of `session` from the provider.
runtime::Task<Result<void>> fetch_account_info(const net::HttpClient& http,
                                               const CloudEndpoints& endpoints,
                                               CloudSession& session);

// The token pasted by the user: trimmed, then every leading "Bearer " removed.
[[nodiscard]] std::string clean_pasted_token(std::string_view pasted);

}  // namespace olvane::cloud
