// What the MCP dialog derives from the last status: the settings to send back
// (with defaults before any status arrives), the endpoint and the client
// configuration the user pastes into the outside client.
import type { McpConfig, McpStatus } from "../../bridge/types";

export const kDefaultMcpPort = 47891;

export const kDefaultMcpConfig: McpConfig = {
  enabled: false,
  port: kDefaultMcpPort,
  allow_write: false,
  allow_cloud_mobile: false,
  token: "",
};

export function currentMcpConfig(status: McpStatus | null): McpConfig {
  return status?.config ?? kDefaultMcpConfig;
}

export function currentMcpEndpoint(status: McpStatus | null): string {
  return status?.endpoint_url || `http://127.0.0.1:${kDefaultMcpPort}/mcp`;
}

/** The client configuration, two-space indented, carrying the bearer token. */
export function mcpClientConfigText(status: McpStatus | null): string {
  const config = {
    olvane: {
      url: currentMcpEndpoint(status),
      headers: { Authorization: `Bearer ${currentMcpConfig(status).token}` },
    },
  };
  return JSON.stringify(config, null, 2);
}
