// olvane-devbridge: serves the application's command bridge, events and page
// over HTTP and WebSocket on 127.0.0.1, for browser tests and development.
//
//   olvane-devbridge [--listen 127.0.0.1:PORT] [--test-hooks] [-- STARTUP-ARGS...]
//
// Prints one line OLVANE_BRIDGE_URL=http://127.0.0.1:PORT/?t=TOKEN once it
// serves, and runs until SIGINT or SIGTERM.
#include <boost/asio/signal_set.hpp>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/application.h"
#include "app/startup_args.h"
#include "devbridge/listener.h"
#include "devbridge/routes.h"
#include "mcp/mcp_endpoint.h"
#include "page/page_assets.h"
#include "platform/heap_pages.h"
#include "platform/path_map.h"
#include "platform/random.h"
#include "runtime/ui_thread.h"
#include "shellint/in_process_desktop.h"

namespace {

using namespace olvane;

constexpr std::string_view kUsage =
    "usage: olvane-devbridge [--listen 127.0.0.1:PORT] [--test-hooks] [-- STARTUP-ARGS...]";
constexpr int kUsageError = 2;
// How long a stop waits for running work to end (an operation removing what
// it was writing) before the process ends regardless.
constexpr std::chrono::milliseconds kShutdownGrace{800};

struct Options {
  std::uint16_t port = 0;
  bool test_hooks = false;
  std::vector<std::string> startup_args;  // the program path first
};

// The port of "127.0.0.1:PORT"; an error text for anything else.
std::variant<std::uint16_t, std::string> parse_listen(std::string_view value) {
  const auto colon = value.rfind(':');
  if (colon == std::string_view::npos)
    return "--listen expects 127.0.0.1:PORT, not " + std::string(value);
  const std::string_view host = value.substr(0, colon);
  const std::string_view digits = value.substr(colon + 1);
  if (host != "127.0.0.1")
    return "the loopback bridge listens on 127.0.0.1 only; refusing " + std::string(host);
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return "--listen expects a port from 0 to 65535, not " + std::string(digits);
  return port;
}

std::variant<Options, std::string> parse_options(int argc, char** argv) {
  Options options;
  options.startup_args.emplace_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      options.startup_args.insert(options.startup_args.end(), argv + i + 1, argv + argc);
      break;
    }
    if (arg == "--test-hooks") {
      options.test_hooks = true;
    } else if (arg == "--listen" && i + 1 < argc) {
      auto port = parse_listen(argv[++i]);
      if (auto* text = std::get_if<std::string>(&port)) return *text;
      options.port = std::get<std::uint16_t>(port);
    } else {
      return std::string(kUsage);
    }
  }
  return options;
}

// The test hook that answers the next chooser: here the desktop is the
// in-process one, whose chooser answers come from this queue.
std::function<bool(std::optional<std::string>)> pick_answer_queue(app::Application& application) {
  auto desktop = application.states().find<shellint::InProcessDesktop>();
  const platform::PathMap& drives = application.drives();
  return [desktop, &drives](std::optional<std::string> windows_path) {
    if (!windows_path) {
      desktop->queue_pick_answer(std::nullopt);
      return true;
    }
    auto posix = drives.to_posix(*windows_path);
    if (!posix) return false;
    desktop->queue_pick_answer(std::move(posix));
    return true;
  };
}

// With the test hooks, OLVANE_TEST_CLOUD_BASE points every cloud service at
// one loopback fake; the desktop window never reads it.
cloud::CloudEndpoints cloud_endpoints(bool test_hooks) {
  const char* base = test_hooks ? std::getenv("OLVANE_TEST_CLOUD_BASE") : nullptr;
  if (!base || !*base) return {};
  return cloud::CloudEndpoints::at_test_base(base);
}

// With the test hooks, OLVANE_TEST_OPENED_FILE takes the addresses the cloud
// drives would open in the browser, one a line, so a test can play the
// browser itself.
void record_opened_addresses(app::Application& application, bool test_hooks) {
  const char* file = test_hooks ? std::getenv("OLVANE_TEST_OPENED_FILE") : nullptr;
  if (!file || !*file) return;
  auto manager = application.states().find<cloud::CloudManager>();
  manager->opener->open = [path = std::string(file)](const std::string& address) {
    std::ofstream out(path, std::ios::app);
    out << address << '\n';
    return Result<void>();
  };
}

}  // namespace

int main(int argc, char** argv) {
  platform::start_with_huge_page_heap(argv);
  auto parsed = parse_options(argc, argv);
  if (auto* text = std::get_if<std::string>(&parsed)) {
    std::cerr << "olvane-devbridge: " << *text << '\n';
    return kUsageError;
  }
  const Options options = std::move(std::get<Options>(parsed));

  runtime::OwnUiThread ui;
  const app::StartupDecision decision =
      app::parse_startup_args(options.startup_args, platform::PathMap::from_environment());
  if (const auto* pass = std::get_if<app::PassToExplorer>(&decision)) {
    std::cerr << "olvane-devbridge: shell location " << pass->location
              << " is handed to the system file manager; none configured\n";
    return 0;
  }
  std::optional<app::StartupPath> startup_path;
  if (const auto* open = std::get_if<app::OpenPath>(&decision)) startup_path = open->target;

  std::optional<app::Application> started;
  try {
    started.emplace(ui, std::move(startup_path), std::nullopt, cloud_endpoints(options.test_hooks));
  } catch (const std::exception& failure) {
    std::cerr << "olvane-devbridge: " << failure.what() << '\n';
    return 1;
  }
  app::Application& application = *started;
  record_opened_addresses(application, options.test_hooks);
  auto server = devbridge::Server::listen(application.runtime(), options.port);
  if (!server) {
    std::cerr << "olvane-devbridge: cannot listen on 127.0.0.1:" << options.port << ": "
              << server.error().message() << '\n';
    return 1;
  }
  const std::uint16_t port = (*server)->port();
  const std::string token = platform::random_token();
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  auto origins = std::make_shared<bridge::SchemeOrigins>(bridge::loopback_scheme_origins(base));
  application.states().manage(origins);
  devbridge::RouteConfig config{{token, port}, options.test_hooks, origins->to_json()};
  if (options.test_hooks) config.queue_pick_answer = pick_answer_queue(application);
  auto routes = std::make_shared<devbridge::Routes>(
      std::move(config), page::embedded_page_assets(), ui, application.dispatcher(),
      application.events(), application.scheme_responders());

  std::promise<void> stop_requested;
  boost::asio::signal_set signals(application.runtime().io(), SIGINT, SIGTERM);
  signals.async_wait(
      [&stop_requested](const boost::system::error_code&, int) { stop_requested.set_value(); });

  (*server)->serve(std::move(routes), application.events());
  // As the window does once it is shown: the MCP server gets the handle it
  // emits its status through, and starts when its settings say so.
  mcp::setup_mcp_server(application.mcp_for_setup(), application.handle());
  std::cout << "OLVANE_BRIDGE_URL=http://127.0.0.1:" << port << "/?t=" << token << std::endl;

  stop_requested.get_future().wait();
  (*server)->stop();
  if (!application.shut_down(kShutdownGrace)) {
    std::cerr << "olvane-devbridge: work still running at exit was abandoned\n";
    std::cout.flush();
    std::_Exit(0);
  }
  ui.drain();
  return 0;
}
