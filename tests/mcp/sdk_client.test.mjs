// The endpoint as the official MCP TypeScript SDK client sees it over
// Streamable HTTP, with the bearer token as a plain header.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";
import { startHost } from "./host.mjs";

const catalogue = JSON.parse(readFileSync(new URL("./tool_catalogue.json", import.meta.url)));
let host;

before(async () => {
  host = await startHost();
});
after(async () => {
  await host?.stop();
});

async function connect(token) {
  const client = new Client({ name: "olvane-tests", version: "1.0.0" });
  const transport = new StreamableHTTPClientTransport(new URL(host.url), {
    requestInit: { headers: { Authorization: "Bearer " + token } },
  });
  await client.connect(transport);
  return client;
}

test("the SDK client connects, lists and reads everything the server offers", async () => {
  const client = await connect(host.token);
  try {
    assert.deepEqual(client.getServerVersion(), { name: "olvane", version: "0.1.3" });
    assert.deepEqual(client.getServerCapabilities(), {
      resources: { listChanged: false },
      tools: { listChanged: false },
    });
    assert.match(client.getInstructions(), /^Conector nativo de Olvane en Windows 11\./);

    const { tools } = await client.listTools();
    assert.deepEqual(tools, catalogue);

    const { resources } = await client.listResources();
    assert.deepEqual(
      resources.map((r) => [r.uri, r.mimeType]),
      [
        ["olvane://context", "application/json"],
        ["olvane://system", "application/json"],
      ],
    );
    const context = await client.readResource({ uri: "olvane://context" });
    assert.equal(context.contents[0].uri, "olvane://context");
    assert.deepEqual(JSON.parse(context.contents[0].text), {
      active_pane: "left",
      left_path: "olvane://home",
      right_path: "C:\\",
      selected_paths: [],
      split_view: false,
    });
    const system = await client.readResource({ uri: "olvane://system" });
    const info = JSON.parse(system.contents[0].text);
    assert.deepEqual(Object.keys(info), ["drives", "home_dir", "is_elevated", "quick_access"]);
    assert.equal(info.drives[0].letter, "C:");

    assert.deepEqual(await client.ping(), {});

    const call = await client.callTool({ name: "olvane_list_dir", arguments: { path: "   " } });
    assert.deepEqual(call, {
      content: [{ type: "text", text: "Falta parámetro requerido 'path'" }],
      isError: true,
    });
  } finally {
    await client.close();
  }
});

test("a wrong token cannot connect", async () => {
  const wrong = host.token.slice(0, -1) + (host.token.endsWith("0") ? "1" : "0");
  await assert.rejects(connect(wrong));
});
