import { describe, expect, it } from "vitest";

import type { McpStatus } from "../../bridge/types";
import { currentMcpConfig, currentMcpEndpoint, mcpClientConfigText } from "./mcpClientConfig";

const status: McpStatus = {
  running: true,
  endpoint_url: "http://127.0.0.1:50123/mcp",
  config_file_path: "C:\\home\\me\\.gemini\\config\\mcp_config.json",
  registered_in_antigravity: false,
  config: { enabled: true, port: 50123, allow_write: true, allow_cloud_mobile: false, token: "k3y" },
  tool_count: 14,
  recent_logs: [],
};

describe("the MCP client configuration", () => {
  it.each([
    {
      what: "before any status: the default port, switches off and an empty token",
      status: null,
      config: { enabled: false, port: 47891, allow_write: false, allow_cloud_mobile: false, token: "" },
      text: '{\n  "olvane": {\n    "url": "http://127.0.0.1:47891/mcp",\n    "headers": {\n      "Authorization": "Bearer "\n    }\n  }\n}',
    },
    {
      what: "from the status: its endpoint and token",
      status,
      config: status.config,
      text: '{\n  "olvane": {\n    "url": "http://127.0.0.1:50123/mcp",\n    "headers": {\n      "Authorization": "Bearer k3y"\n    }\n  }\n}',
    },
  ])("$what", ({ status, config, text }) => {
    expect(currentMcpConfig(status)).toEqual(config);
    expect(mcpClientConfigText(status)).toBe(text);
  });

  it("falls back to the default endpoint when the status has none", () => {
    expect(currentMcpEndpoint({ ...status, endpoint_url: "" })).toBe("http://127.0.0.1:47891/mcp");
  });
});
