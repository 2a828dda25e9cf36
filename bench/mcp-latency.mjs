// Prints the median time of GET /health over a fresh connection, and of a
// full SDK client connect (initialize, initialized, the GET probe), against
// the MCP endpoint at MCP_URL with MCP_TOKEN.
import { request } from "node:http";
import { createRequire } from "node:module";

const require = createRequire(new URL("../tests/mcp/package.json", import.meta.url));
const { Client } = await import(require.resolve("@modelcontextprotocol/sdk/client/index.js"));
const { StreamableHTTPClientTransport } = await import(
  require.resolve("@modelcontextprotocol/sdk/client/streamableHttp.js")
);

const url = new URL(process.env.MCP_URL);
const token = process.env.MCP_TOKEN;
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];

function health() {
  return new Promise((resolve, reject) => {
    const start = process.hrtime.bigint();
    const req = request(
      { host: url.hostname, port: url.port, path: "/health", agent: false,
        headers: { Authorization: "Bearer " + token } },
      (res) => {
        res.resume();
        res.on("end", () => resolve(Number(process.hrtime.bigint() - start) / 1e6));
      },
    );
    req.on("error", reject);
    req.end();
  });
}

async function connect() {
  const start = process.hrtime.bigint();
  const client = new Client({ name: "bench", version: "1.0.0" });
  const transport = new StreamableHTTPClientTransport(url, {
    requestInit: { headers: { Authorization: "Bearer " + token } },
  });
  await client.connect(transport);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  await client.close();
  return ms;
}

const healthTimes = [];
for (let i = 0; i < 200; i++) healthTimes.push(await health());
const connectTimes = [];
for (let i = 0; i < 30; i++) connectTimes.push(await connect());
console.log(`health_p50_ms=${median(healthTimes).toFixed(3)}`);
console.log(`sdk_connect_p50_ms=${median(connectTimes).toFixed(3)}`);
