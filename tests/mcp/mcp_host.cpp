// The MCP endpoint alone, for the outside-client tests and the benchmark:
// builds the application core (settings from $XDG_DATA_HOME), runs the setup
// hook's MCP part, prints "ready <port>" once the server listens (or
// "failed" when it cannot bind) and runs until its standard input closes.
//
// OLVANE_TEST_CLOUD_BASE, when set, points every cloud service at the tests'
// fake.
//
// After "ready" it prints every event as "event <name> <payload>", and each
// input line "call <command> <json arguments>" is handed to the command
// bridge on the UI thread, its answer printed as "reply ok <json>" or
// "reply err <text>". Everything after "ready" is printed on the UI thread.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "app/application.h"
#include "bridge/arg_value.h"
#include "bridge/reply.h"
#include "cloud/cloud_endpoints.h"
#include "mcp/mcp_endpoint.h"
#include "mcp/mcp_server.h"
#include "runtime/ui_thread.h"

namespace {

using namespace olvane;

void print_reply(const bridge::Reply& reply) {
  std::cout << "reply " << (reply.ok ? "ok " : "err ") << reply.body << std::endl;
}

// "call <command> <json>": the command's answer, printed on the UI thread.
void call_command(runtime::UiThread& ui, app::Application& application, const std::string& line) {
  const std::size_t name_end = line.find(' ', 5);
  std::string command = line.substr(5, name_end == std::string::npos ? name_end : name_end - 5);
  std::string args = name_end == std::string::npos ? "{}" : line.substr(name_end + 1);
  ui.post([&ui, &application, command = std::move(command), args = std::move(args)] {
    auto parsed = bridge::parse_arg_value(args);
    if (!parsed) return print_reply({false, parsed.error(), nullptr});
    bridge::Payload payload = std::move(*parsed);
    bridge::ReplyHandle reply([&ui](bridge::Reply answer) {
      ui.post([answer = std::move(answer)] { print_reply(answer); });
    });
    if (!application.dispatcher().dispatch(command, payload, reply))
      reply.failure(bridge::command_not_found_text(command));
  });
}

cloud::CloudEndpoints cloud_endpoints() {
  const char* base = std::getenv("OLVANE_TEST_CLOUD_BASE");
  if (!base || !*base) return {};
  return cloud::CloudEndpoints::at_test_base(base);
}

}  // namespace

int main() {
  runtime::OwnUiThread ui;
  app::Application application(ui, std::nullopt, std::nullopt, cloud_endpoints());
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
  ui.post([port = settings.port, &application] {
    std::cout << "ready " << port << std::endl;
    application.events().add_sink([](const bridge::Event& event) {
      std::cout << "event " << event.name << ' ' << event.payload << std::endl;
    });
  });
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.starts_with("call ")) call_command(ui, application, line);
  }
  ui.drain();
  return 0;
}
