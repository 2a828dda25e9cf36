// Commands of the MCP server.
#include <mutex>

#include "app/command_table.h"
#include "mcp/mcp_config.h"
#include "mcp/mcp_endpoint.h"
#include "mcp/mcp_registration.h"
#include "mcp/mcp_server.h"
#include "mcp/mcp_settings_file.h"
#include "mcp/mcp_status.h"

namespace olvane::app {
namespace {

using bridge::Call;
using mcp::McpServer;

void reply_status(Call& call, const McpServer& server) {
  // The status is built from the server and the drive map on each call, never cached, so it
  // reflects the current settings.
  json::Writer writer;
  mcp::write_mcp_status(writer, mcp::mcp_status(server, call.app().drives()));
  call.reply_json(std::move(writer));
}

void mcp_get_status(Call& call) { reply_status(call, call.state<McpServer>("mcp")); }

// The token stays the stored one; the server restarts only when it is
// switched on or off or moves to another port.
void mcp_update_config(Call& call) {
  const auto& server = call.state<McpServer>("mcp");
  mcp::McpConfig config = call.args().record<mcp::McpConfig>("config");
  // A copy of the old settings is taken before they are replaced, for the token and the restart
  // check.
  const mcp::McpConfig stored = server.settings_copy();
  config.token = stored.token;
  // Ports below 1024 fall back to the default port. For example, 80 or 0 becomes
  // `kDefaultMcpPort`, while 1024 is kept.
  if (config.port < 1024) config.port = mcp::kDefaultMcpPort;
  {
    // The lock covers only the assignment and is released before saving and restarting.
    std::unique_lock lock(server.settings->mutex);
    server.settings->value = config;
  }
  mcp::save_mcp_config(config);
  // For example, changing only other fields with the same enabled flag and port saves them without
  // a restart. Switching the server off just stops it.
  if (config.enabled != stored.enabled || config.port != stored.port) {
    mcp::stop_mcp_server(server);
    if (config.enabled) mcp::start_mcp_server(server, call.app());
  }
  mcp::emit_mcp_status(server);
  reply_status(call, server);
}

void mcp_set_antigravity_registration(Call& call) {
  const auto& server = call.state<McpServer>("mcp");
  const bool enable = call.args().boolean("enable");
  // The registration needs that config file's location. Without it the call fails with a fixed
  // message.
  const auto path = mcp::antigravity_config_path();
  if (!path) return call.reply_failure("No se pudo localizar el directorio ~/.gemini/config");
  // The registration is written with the current settings, so it uses the stored token and port.
  const auto written = mcp::write_antigravity_registration(*path, enable, server.settings_copy());
  if (!written) return call.reply_failure(written.error().text);
  // A status event is sent before the reply, so other listeners of the page update too.
  mcp::emit_mcp_status(server);
  reply_status(call, server);
}

void mcp_update_ui_context(Call& call) {
  auto& server = call.state<McpServer>("mcp");
  auto context = call.args().record<mcp::McpUiContext>("ctx");
  {
    // The page's context replaces the old one whole, under the context's own mutex.
    std::unique_lock lock(server.ui_context->mutex);
    server.ui_context->value = std::move(context);
  }
  call.reply_null();
}

}  // namespace

void add_mcp_commands(std::vector<bridge::CommandSpec>& table) {
  using bridge::sync_command;
  table.push_back(sync_command("mcp_get_status", mcp_get_status));
  table.push_back(sync_command("mcp_update_config", mcp_update_config));
  table.push_back(
      sync_command("mcp_set_antigravity_registration", mcp_set_antigravity_registration));
  table.push_back(sync_command("mcp_update_ui_context", mcp_update_ui_context));
}

}  // namespace olvane::app
