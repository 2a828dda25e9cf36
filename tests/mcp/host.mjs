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

// `allowWrite` and `allowCloudMobile` set the two switches of the settings;
// `env` adds variables. The host records its events (`events`, each
// {name, payload}) and hands `call(command, args)` to the command bridge.
export async function startHost({
  program = process.env.OLVANE_MCP_HOST,
  cpus,
  allowWrite = false,
  allowCloudMobile = false,
  env = {},
} = {}) {
  if (!program) throw new Error("OLVANE_MCP_HOST names the host program");
  const home = mkdtempSync(join(tmpdir(), "olvane-mcp-"));
  const data = join(home, "data");
  mkdirSync(join(data, "Olvane"), { recursive: true });
  const port = await freePort();
  const token = randomBytes(32).toString("hex");
  const settings = {
    enabled: true,
    port,
    allow_write: allowWrite,
    allow_cloud_mobile: allowCloudMobile,
    token,
  };
  writeFileSync(join(data, "Olvane", "mcp_settings.json"), JSON.stringify(settings, null, 2));
  const command = cpus ? "taskset" : program;
  const args = cpus ? ["-c", cpus, program] : [];
  const child = spawn(command, args, {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: data, ...env },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const lines = createInterface({ input: child.stdout });
  const events = [];
  const replies = [];
  let ready;
  const first = new Promise((resolve, reject) => {
    ready = resolve;
    child.once("exit", (code) => reject(new Error(`host exited with ${code}`)));
  });
  lines.on("line", (line) => {
    if (ready) {
      ready(line);
      ready = null;
      return;
    }
    const event = /^event (\S+) (.*)$/.exec(line);
    if (event) events.push({ name: event[1], payload: JSON.parse(event[2]) });
    const reply = /^reply (ok|err) (.*)$/.exec(line);
    if (reply) replies.shift()?.(reply[1] === "ok" ? { ok: JSON.parse(reply[2]) } : { err: reply[2] });
  });
  const line = await first;
  if (!line.startsWith("ready ")) throw new Error(`host: ${line}`);
  return {
    home,
    events,
    // The bridge's answer to one command: {ok: value} or {err: text}.
    call(command, args = {}) {
      return new Promise((resolve) => {
        replies.push(resolve);
        child.stdin.write(`call ${command} ${JSON.stringify(args)}\n`);
      });
    },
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

// Starts the cloud drives' fake (tests/fakes/cloud_fake.py) on a free
// loopback port: `base` is one session of it, `control(what, body)` posts to
// that session's control routes.
export async function startCloudFake() {
  const script = new URL("../fakes/cloud_fake.py", import.meta.url).pathname;
  const child = spawn("python3", [script], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const port = await new Promise((resolve, reject) => {
    lines.once("line", (line) => resolve(Number(line.trim())));
    child.once("exit", (code) => reject(new Error(`cloud fake exited with ${code}`)));
  });
  const base = `http://127.0.0.1:${port}/s/${randomBytes(6).toString("hex")}`;
  return {
    base,
    async control(what, body) {
      const answer = await fetch(`${base}/_control/${what}`, {
        method: body === undefined ? "GET" : "POST",
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return answer.json();
    },
    async stop() {
      child.kill();
      await new Promise((resolve) => child.once("exit", resolve));
    },
  };
}

// Starts the phone's fake (tests/fakes/phone_fake.py) on its own loopback
// `address`: `route(answer)` sets one of its answers, `log()` gives the
// requests it served.
export async function startPhoneFake(address) {
  const script = new URL("../fakes/phone_fake.py", import.meta.url).pathname;
  const child = spawn("python3", [script, "--host", address], { stdio: ["ignore", "pipe", "inherit"] });
  const lines = createInterface({ input: child.stdout });
  const port = await new Promise((resolve, reject) => {
    lines.once("line", (line) => resolve(Number(line.trim())));
    child.once("exit", (code) => reject(new Error(`phone fake exited with ${code}`)));
  });
  const base = `http://${address}:${port}`;
  return {
    address,
    port,
    async route(answer) {
      const response = await fetch(`${base}/_control/route`, { method: "POST", body: JSON.stringify(answer) });
      if (!response.ok) throw new Error(`phone fake route answered ${response.status}`);
    },
    async log() {
      return (await fetch(`${base}/_control/log`)).json();
    },
    stop: () => child.kill(),
  };
}
