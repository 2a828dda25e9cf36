// The SDK's own Streamable HTTP server, stateless as in the SDK's example: a
// fresh McpServer and transport for every request, JSON replies, on
// node:http at 127.0.0.1:<port> (first argument). The benchmarks' yardstick.
// Its one tool, "fixed", answers a small fixed object as indented text.
import { createServer } from "node:http";
import { McpServer } from "@modelcontextprotocol/sdk/server/mcp.js";
import { StreamableHTTPServerTransport } from "@modelcontextprotocol/sdk/server/streamableHttp.js";

const port = Number(process.argv[2]);
const fixedObject = {
  mcp_permissions: { allow_cloud_mobile: false, allow_write: false },
  ui: { active_pane: "left", left_path: "olvane://home", right_path: "C:\\", selected_paths: [], split_view: false },
};

const http = createServer(async (req, res) => {
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  let body;
  try {
    body = chunks.length ? JSON.parse(Buffer.concat(chunks)) : undefined;
  } catch {
    res.writeHead(400).end();
    return;
  }
  const server = new McpServer({ name: "sdk-yardstick", version: "1.0.0" });
  server.registerTool("fixed", { description: "A small fixed object" }, async () => ({
    content: [{ type: "text", text: JSON.stringify(fixedObject, null, 2) }],
  }));
  const transport = new StreamableHTTPServerTransport({
    sessionIdGenerator: undefined,
    enableJsonResponse: true,
  });
  res.on("close", () => {
    transport.close();
    server.close();
  });
  await server.connect(transport);
  await transport.handleRequest(req, res, body);
});
http.listen(port, "127.0.0.1", () => console.log("ready"));
