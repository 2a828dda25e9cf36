// PcShareServer: the share settings, the running server's details, its
// activity log and flags, with handles to the thumbnail cache and its render
// permits, the search engine and the cloud manager parts it serves from.
// Copies share every part: the listener and each connection hold copies.
#pragma once

#include <atomic>
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "cloud/cloud_manager.h"
#include "pc_share/pc_share_config.h"
#include "preview/thumbnail_cache.h"
#include "runtime/async_semaphore.h"
#include "runtime/connection_gate.h"
#include "runtime/guarded.h"
#include "search/search_engine.h"

namespace olvane::pc_share {

inline constexpr std::uint16_t kPreferredPort = 8789;

// The server that runs now, between a start and the next stop.
struct PcShareServerInfo {
  std::string pc_name;
  std::string host;   // the address the phone reaches the server at
  std::string token;  // 64 hex digits; the phone sends it as x-olvane-token
  std::string cert_sha256;
  std::uint16_t port = 0;
};

// One line of the activity log.
struct PcShareLogEntry {
  std::int64_t timestamp_ms = 0;
  std::string action;
  std::string detail;
};

// Bounds of the connections; tests shorten the timeouts.
struct ConnectionLimits {
  // From the accept to the end of the request head, TLS handshake included.
  std::chrono::milliseconds head_timeout = runtime::kHeadTimeout;
  // After the head, the longest wait for any progress of a read or a write.
  std::chrono::milliseconds idle_timeout{30000};
  std::size_t max_connections = 128;
  // From one address: for Wi-Fi sessions the share listens on the network,
  // where anyone may open connections; the phone needs only a few at once.
  // The paired phone's address has as many places of its own besides.
  std::size_t max_per_address = 32;
};

struct PcShareServer {
  PcShareServer(const boost::asio::any_io_executor& executor,
                std::shared_ptr<preview::ThumbnailCache> thumbnails,
                std::shared_ptr<runtime::AsyncSemaphore> thumbnail_permits,
                search::SearchEngine search, cloud::CloudManager cloud)
      : thumbnails(std::move(thumbnails)),
        thumbnail_permits(std::move(thumbnail_permits)),
        search(std::move(search)),
        cloud(std::move(cloud)),
        sync_permit(std::make_shared<runtime::AsyncSemaphore>(executor, 1)) {}

  runtime::SharedRwLocked<PcShareConfig> settings =
      std::make_shared<runtime::RwLocked<PcShareConfig>>();
  runtime::SharedRwLocked<std::optional<PcShareServerInfo>> server_info =
      std::make_shared<runtime::RwLocked<std::optional<PcShareServerInfo>>>();
  runtime::SharedRwLocked<std::deque<PcShareLogEntry>> activity_log =
      std::make_shared<runtime::RwLocked<std::deque<PcShareLogEntry>>>();
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<std::uint64_t>> stop_generation =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  // The address the paired phone's connections come from (loopback for USB,
  // where adb relays them), set at each synchronisation with the phone: the
  // listener keeps places for it that connections from elsewhere cannot take.
  runtime::SharedLocked<std::optional<boost::asio::ip::address>> phone_address =
      std::make_shared<runtime::Locked<std::optional<boost::asio::ip::address>>>();

  std::shared_ptr<preview::ThumbnailCache> thumbnails;
  // The render permits of the thumbnail scheme: one bound for both.
  std::shared_ptr<runtime::AsyncSemaphore> thumbnail_permits;
  search::SearchEngine search;
  cloud::CloudManager cloud;

  // Each listener starts from the limits in force at its start.
  std::shared_ptr<const ConnectionLimits> limits = std::make_shared<const ConnectionLimits>();
  // Held by every synchronisation with the phone from start to end, so two of
  // them never interleave their stop, start and pairing. The stop takes no lock.
  std::shared_ptr<runtime::AsyncSemaphore> sync_permit;

  // Copies taken under the read locks.
  [[nodiscard]] PcShareConfig settings_copy() const;
  [[nodiscard]] std::optional<PcShareServerInfo> server_info_copy() const;
  [[nodiscard]] std::optional<boost::asio::ip::address> phone_address_copy() const;
};

}  // namespace olvane::pc_share
