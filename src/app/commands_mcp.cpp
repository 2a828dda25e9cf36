// Commands of the MCP server.
#include <mutex>

#include "app/command_table.h"
#include "mcp/mcp_config.h"
#include "mcp/mcp_server.h"

namespace olvane::app {
namespace {

using bridge::Call;
using mcp::McpServer;

void mcp_get_status(Call& call) {
  (void)call.state<McpServer>("mcp");
  reply_not_available(call);
}

void mcp_update_config(Call& call) {
  (void)call.state<McpServer>("mcp");
  (void)call.args().record<mcp::McpConfig>("config");
  reply_not_available(call);
}

void mcp_set_antigravity_registration(Call& call) {
  (void)call.state<McpServer>("mcp");
  (void)call.args().boolean("enable");
  reply_not_available(call);
}

void mcp_update_ui_context(Call& call) {
  auto& server = call.state<McpServer>("mcp");
  auto context = call.args().record<mcp::McpUiContext>("ctx");
  {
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
