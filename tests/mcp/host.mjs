// Starts the MCP endpoint host (OLVANE_MCP_HOST) with its settings file in a
// fresh temporary home, enabled on a free loopback port, and waits for it to
// listen. Used by the outside-client tests and the benchmark.
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

export async function startHost({ program = process.env.OLVANE_MCP_HOST, cpus } = {}) {
  if (!program) throw new Error("OLVANE_MCP_HOST names the host program");
  const home = mkdtempSync(join(tmpdir(), "olvane-mcp-"));
  const data = join(home, "data");
  mkdirSync(join(data, "Olvane"), { recursive: true });
  const port = await freePort();
  const token = randomBytes(32).toString("hex");
  const settings = { enabled: true, port, allow_write: false, allow_cloud_mobile: false, token };
  writeFileSync(join(data, "Olvane", "mcp_settings.json"), JSON.stringify(settings, null, 2));
  const command = cpus ? "taskset" : program;
  const args = cpus ? ["-c", cpus, program] : [];
  const child = spawn(command, args, {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: data },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = createInterface({ input: child.stdout });
  const first = await new Promise((resolve, reject) => {
    lines.once("line", resolve);
    child.once("exit", (code) => reject(new Error(`host exited with ${code}`)));
  });
  if (!first.startsWith("ready ")) throw new Error(`host: ${first}`);
  return {
    home,
    port,
    token,
    url: `http://127.0.0.1:${port}/mcp`,
    async stop() {
      child.stdin.end();
      await new Promise((resolve) => child.once("exit", resolve));
      rmSync(home, { recursive: true, force: true });
    },
  };
}
