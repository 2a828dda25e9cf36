// The share server alone, for the socket tests and the benchmark: builds the
// application core, then obeys one command per line on standard input and
// answers one line on standard output:
//   phone ADDRESS           -> "ok" (the paired phone's address, as a synchronisation
//                              with that phone sets it)
//   start HOST usb|net      -> "started PORT TOKEN CERT_SHA256" or "failed TEXT"
//   stop                    -> "stopped"
//   config JSON             -> "ok" (the settings, as pc_share_update_config takes them)
//   limits HEAD_MS IDLE_MS MAX -> "ok" (for the next start)
//   certtime N              -> the mean milliseconds of N certificate generations
//   account gdrive|onedrive EXPIRES_IN EMAIL|-  -> "ok" (a signed-in account,
//                              its token valid for EXPIRES_IN seconds)
//   log                     -> the newest activity line, "ACTION\tDETAIL", or "none"
//   index ROOT              -> "indexed COUNT" once the search index over ROOT
//                              (a Windows path) is built, or "timeout"
//   register                -> "ok" once the MCP registration has written the
//                              outside client's configuration, or "failed TEXT"
// With OLVANE_SHARE_HOST_CLOUD_BASE set, every cloud service is at that base.
// It ends when its standard input closes.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <thread>

#include "app/application.h"
#include "bridge/arg_value.h"
#include "cloud/cloud_manager.h"
#include "mcp/mcp_registration.h"
#include "mcp/mcp_server.h"
#include "pc_share/ephemeral_tls.h"
#include "pc_share/pc_share_config_reader.h"
#include "pc_share/pc_share_server.h"
#include "pc_share/share_lifecycle.h"
#include "runtime/ui_thread.h"
#include "search/index_tasks.h"

int main() {
  using namespace olvane;
  runtime::OwnUiThread ui;
  const char* cloud_base = std::getenv("OLVANE_SHARE_HOST_CLOUD_BASE");
  app::Application application(
      ui, std::nullopt, std::nullopt,
      cloud_base ? cloud::CloudEndpoints::at_test_base(cloud_base) : cloud::CloudEndpoints{});
  const auto server = application.states().find<pc_share::PcShareServer>();
  const bridge::AppHandle app = application.handle();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "start") {
      std::string host, transport;
      words >> host >> transport;
      auto started = pc_share::start_pc_share(*server, app, host, transport == "usb");
      if (started)
        std::cout << "started " << started->info.port << " " << started->info.token << " "
                  << started->info.cert_sha256 << std::endl;
      else
        std::cout << "failed " << started.error().text << std::endl;
    } else if (command == "phone") {
      std::string address;
      words >> address;
      std::lock_guard lock(server->phone_address->mutex);
      server->phone_address->value = boost::asio::ip::make_address(address);
      std::cout << "ok" << std::endl;
    } else if (command == "stop") {
      pc_share::stop_pc_share(*server, app);
      std::cout << "stopped" << std::endl;
    } else if (command == "config") {
      std::string text;
      std::getline(words, text);
      const auto value = bridge::parse_arg_value(text);
      bridge::Converted<pc_share::PcShareConfig> config = tl::unexpected(std::string("not JSON"));
      if (value) config = bridge::ArgRecord<pc_share::PcShareConfig>::read(*value);
      if (config) {
        std::unique_lock lock(server->settings->mutex);
        server->settings->value = *config;
      }
      std::cout << (config ? "ok" : "bad") << std::endl;
    } else if (command == "limits") {
      long head_ms = 0, idle_ms = 0;
      std::size_t max_connections = 0;
      words >> head_ms >> idle_ms >> max_connections;
      server->limits = std::make_shared<const pc_share::ConnectionLimits>(
          pc_share::ConnectionLimits{std::chrono::milliseconds(head_ms),
                                     std::chrono::milliseconds(idle_ms), max_connections});
      std::cout << "ok" << std::endl;
    } else if (command == "certtime") {
      int count = 1;
      words >> count;
      const auto begin = std::chrono::steady_clock::now();
      for (int i = 0; i < count; ++i)
        (void)pc_share::make_ephemeral_tls({"localhost", "127.0.0.1", "192.168.1.20"});
      const std::chrono::duration<double, std::milli> spent =
          std::chrono::steady_clock::now() - begin;
      std::cout << spent.count() / std::max(count, 1) << std::endl;
    } else if (command == "account") {
      std::string provider, email;
      long expires_in = 0;
      words >> provider >> expires_in >> email;
      cloud::CloudSession session;
      session.provider =
          provider == "gdrive" ? cloud::CloudProvider::kGdrive : cloud::CloudProvider::kOnedrive;
      session.access_token = "share-host-token";
      session.expires_at_secs =
          static_cast<std::uint64_t>(static_cast<long>(cloud::now_unix_secs()) + expires_in);
      if (email != "-") session.email = email;
      session.used_bytes = 30;
      session.total_bytes = 100;
      const auto manager = application.states().find<cloud::CloudManager>();
      std::unique_lock lock(manager->sessions->mutex);
      manager->sessions->value.insert_or_assign(session.provider, session);
      std::cout << "ok" << std::endl;
    } else if (command == "log") {
      std::shared_lock lock(server->activity_log->mutex);
      const auto& log = server->activity_log->value;
      if (log.empty())
        std::cout << "none" << std::endl;
      else
        std::cout << log.front().action << "\t" << log.front().detail << std::endl;
    } else if (command == "index") {
      std::string root;
      std::getline(words >> std::ws, root);
      const auto engine = application.states().find<search::SearchEngine>();
      (void)search::start_search_index(app, *engine, {root}, false);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (engine->indexing->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (engine->indexing->load())
        std::cout << "timeout" << std::endl;
      else
        std::cout << "indexed " << engine->current_status().indexed_count << std::endl;
    } else if (command == "register") {
      const auto mcp_server = application.states().find<mcp::McpServer>();
      const auto path = mcp::antigravity_config_path();
      const auto written =
          path ? mcp::write_antigravity_registration(*path, true, mcp_server->settings_copy())
               : Result<void>(fail(std::string("no home")));
      std::cout << (written ? "ok" : "failed " + written.error().text) << std::endl;
    } else {
      std::cout << "unknown" << std::endl;
    }
  }
  return 0;
}
