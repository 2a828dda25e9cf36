// The MCP endpoint alone, for the outside-client tests and the benchmark:
// builds the application core (settings from $XDG_DATA_HOME), runs the setup
// hook's MCP part, prints "ready <port>" once the server listens (or
// "failed" when it cannot bind) and runs until its standard input closes.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "app/application.h"
#include "mcp/mcp_endpoint.h"
#include "mcp/mcp_server.h"
#include "runtime/ui_thread.h"

int main() {
  using namespace olvane;
  runtime::OwnUiThread ui;
  app::Application application(ui, std::nullopt);
  const auto server = application.states().find<mcp::McpServer>();
  mcp::setup_mcp_server(*server, application.handle());
  const mcp::McpConfig settings = server->settings_copy();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server->running->load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (!server->running->load()) {
    std::cout << "failed" << std::endl;
    return 1;
  }
  std::cout << "ready " << settings.port << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
