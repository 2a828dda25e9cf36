// Tool-call latency through the MCP SDK client, in one process: 1,000
// sequential olvane_get_app_context calls to us (OURS_URL) and 1,000 calls of
// the SDK server's "fixed" tool (SDK_URL); olvane_list_dir on a 1,000-entry
// folder (LIST_DIR); and how much a running olvane_find_duplicates over
// DUP_ROOT delays ping on another connection (beside an idle ping to each
// server). The pings go through the SDK client and, in turn, as one bare HTTP
// request each, whose times show the server's share without the client's.
// Prints p50/p99 lines, then ratio = our p50 / the SDK server's p50.
import { setMaxListeners } from "node:events";
import http from "node:http";
import { createRequire } from "node:module";

const require = createRequire(new URL("../tests/mcp/package.json", import.meta.url));
const { Client } = await import(require.resolve("@modelcontextprotocol/sdk/client/index.js"));
const { StreamableHTTPClientTransport } = await import(
  require.resolve("@modelcontextprotocol/sdk/client/streamableHttp.js")
);

// Every ping while the long call runs adds an abort listener to its signal;
// thousands of them are expected here, not a leak.
setMaxListeners(0);

const token = process.env.MCP_TOKEN;
const calls = Number(process.env.CALLS ?? 1000);

async function connect(url, headers = {}) {
  const client = new Client({ name: "bench", version: "1.0.0" });
  await client.connect(new StreamableHTTPClientTransport(new URL(url), { requestInit: { headers } }));
  return client;
}

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
};

async function timed(count, work) {
  const times = [];
  for (let i = 0; i < count; i++) {
    const start = process.hrtime.bigint();
    await work();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return times;
}

function report(name, times) {
  console.log(`${name}_p50_ms=${percentile(times, 50).toFixed(3)} ${name}_p99_ms=${percentile(times, 99).toFixed(3)}`);
  return percentile(times, 50);
}

async function checked(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  if (result.isError) throw new Error(`${name}: ${result.content[0].text}`);
  return result;
}

const auth = { Authorization: "Bearer " + token };

// A ping as one POST on a connection of its own, read to the end.
const pingBody = JSON.stringify({ jsonrpc: "2.0", id: 1, method: "ping" });
function barePing() {
  return new Promise((resolve, reject) => {
    const request = http.request(process.env.OURS_URL, {
      method: "POST",
      agent: false,
      headers: {
        ...auth,
        "Content-Type": "application/json",
        Accept: "application/json, text/event-stream",
        "Content-Length": Buffer.byteLength(pingBody),
      },
    }, (response) => {
      response.resume();
      response.on("end", () => (response.statusCode === 200 ? resolve() : reject(new Error(`ping: ${response.statusCode}`))));
    });
    request.on("error", reject);
    request.end(pingBody);
  });
}
const ours = await connect(process.env.OURS_URL, auth);
const sdk = await connect(process.env.SDK_URL);

// A short warm-up of each side, then alternating blocks so both see the same load.
await timed(50, () => checked(ours, "olvane_get_app_context", {}));
await timed(50, () => checked(sdk, "fixed", {}));
const oursTimes = [];
const sdkTimes = [];
for (let block = 0; block < 10; block++) {
  oursTimes.push(...(await timed(calls / 10, () => checked(ours, "olvane_get_app_context", {}))));
  sdkTimes.push(...(await timed(calls / 10, () => checked(sdk, "fixed", {}))));
}
const oursP50 = report("ours_app_context", oursTimes);
const sdkP50 = report("sdk_fixed_tool", sdkTimes);

const listed = await checked(ours, "olvane_list_dir", { path: process.env.LIST_DIR });
if (JSON.parse(listed.content[0].text).total_files !== 1000) throw new Error("list_dir: not 1000 files");
report("list_dir_1000", await timed(200, () => checked(ours, "olvane_list_dir", { path: process.env.LIST_DIR })));

// Ping on one connection, idle and then while duplicates run on another;
// the SDK server's idle ping shows what the client and the machine add.
const pinger = await connect(process.env.OURS_URL, auth);
const idle = await timed(200, () => pinger.ping());
const bareIdle = await timed(200, barePing);
const sdkIdle = await timed(200, () => sdk.ping());
const finder = await connect(process.env.OURS_URL, auth);
let running = true;
const started = process.hrtime.bigint();
const duplicates = checked(finder, "olvane_find_duplicates", { root: process.env.DUP_ROOT, min_size_bytes: 0 })
  .finally(() => { running = false; });
const busy = [];
const bareBusy = [];
while (running) {
  busy.push(...(await timed(1, () => pinger.ping())));
  if (running) bareBusy.push(...(await timed(1, barePing)));
}
const found = JSON.parse((await duplicates).content[0].text);
const duplicatesMs = Number(process.hrtime.bigint() - started) / 1e6;
console.log(`find_duplicates_ms=${duplicatesMs.toFixed(0)} scanned_files=${found.scanned_files} pings_during=${busy.length}`);
report("sdk_ping_idle", sdkIdle);
const idleP50 = report("ping_idle", idle);
const busyP50 = report("ping_during_duplicates", busy);
console.log(`ping_delay_p50_ms=${(busyP50 - idleP50).toFixed(3)} ping_delay_max_ms=${(Math.max(...busy) - idleP50).toFixed(3)}`);
report("bare_ping_idle", bareIdle);
report("bare_ping_during_duplicates", bareBusy);

for (const client of [ours, sdk, pinger, finder]) await client.close();
console.log(`ratio=${(oursP50 / sdkP50).toFixed(3)}`);
