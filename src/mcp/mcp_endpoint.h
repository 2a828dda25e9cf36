// The MCP endpoint on 127.0.0.1 at the configured port: one server task that
// accepts, one task per connection that reads one request (bounded head and
// body; the head within a few seconds of the accept, the body with 30 s at
// most without progress), checks the guards (no Origin, own Host, bearer
// token compared in constant time), routes /health and /mcp and closes the
// connection after its single response. At most 128 connections are open at
// once; a newcomer takes the place of the oldest one whose head did not pass
// the guards, a silent one before one that has sent something
// (runtime/connection_gate.h), and a failed accept pauses.
//
// start/stop return at once; the server task runs on the application's
// runtime and reports its bind, failed bind and stop through the running flag
// and "mcp-status-changed".
#pragma once

#include "bridge/app_handle.h"
#include "mcp/mcp_server.h"

namespace olvane::mcp {

// Starts the server task on the configured port unless it is running.
void start_mcp_server(const McpServer& server, const bridge::AppHandle& app);

// Signals the running server task to stop and clears the running flag.
void stop_mcp_server(const McpServer& server);

// The setup hook's part: stores the application handle, writes the settings
// back (a new token persists) and starts the server when it is enabled.
void setup_mcp_server(const McpServer& server, const bridge::AppHandle& app);

}  // namespace olvane::mcp
