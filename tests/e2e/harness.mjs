// Shared pieces of the browser tests: the loopback bridge process and a
// headless Chromium from the system (never a downloaded browser).
import { spawn } from "node:child_process";
import { access, mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { deflateSync } from "node:zlib";

const repo = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const { chromium } = createRequire(join(repo, "ui", "package.json"))("playwright-core");

const kChromium = "/usr/bin/chromium";
const kChromiumFlags = [
  "--headless=new",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];
const kStartTimeoutMs = 20_000;

// Starts `olvane-devbridge --listen 127.0.0.1:0 --test-hooks [-- startupArgs...]`
// and waits for the one line that tells where it listens.
export async function startBridge(startupArgs = [], env = {}) {
  const executable = process.env.OLVANE_DEVBRIDGE;
  if (!executable) throw new Error("OLVANE_DEVBRIDGE must name the olvane-devbridge executable");
  const args = ["--listen", "127.0.0.1:0", "--test-hooks"];
  if (startupArgs.length > 0) args.push("--", ...startupArgs);
  const child = spawn(executable, args, {
    stdio: ["ignore", "pipe", "inherit"],
    env: { ...process.env, ...env },
  });
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));

  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("olvane-devbridge printed no URL")), kStartTimeoutMs);
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /^OLVANE_BRIDGE_URL=(\S+)$/.exec(line.trim());
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      reject(new Error(`olvane-devbridge exited early (code ${code}, signal ${signal})`));
    });
  }).catch((error) => {
    child.kill("SIGKILL");
    throw error;
  });

  const address = new URL(url);
  const token = address.searchParams.get("t");
  const authorization = { Authorization: `Bearer ${token}` };
  return {
    url,
    origin: address.origin,
    token,
    async emit(event, payload) {
      const response = await fetch(`${address.origin}/test/emit`, {
        method: "POST",
        headers: { ...authorization, "Content-Type": "application/json" },
        body: JSON.stringify({ event, payload }),
      });
      if (!response.ok) throw new Error(`POST /test/emit answered ${response.status}`);
    },
    // Queues the answer of the next folder or file chooser: a Windows path, or
    // null for a cancel.
    async queuePick(path) {
      const response = await fetch(`${address.origin}/test/pick`, {
        method: "POST",
        headers: { ...authorization, "Content-Type": "application/json" },
        body: JSON.stringify(path === null ? { cancel: true } : { path }),
      });
      if (!response.ok) throw new Error(`POST /test/pick answered ${response.status}`);
    },
    // Calls a command through /ipc: its result, or an Error with its failure text.
    async invoke(command, args) {
      const response = await fetch(`${address.origin}/ipc/${command}`, {
        method: "POST",
        headers: { ...authorization, "Content-Type": "application/json" },
        body: JSON.stringify(args),
      });
      const reply = await response.json();
      if (!("ok" in reply)) throw new Error(`${command}: ${reply.err}`);
      return reply.ok;
    },
    // The commands the page sent, in order, as the test hooks logged them.
    async calls(command) {
      const response = await fetch(`${address.origin}/test/calls`, { headers: authorization });
      return (await response.json()).filter((call) => call.command === command);
    },
    // Sends SIGTERM; resolves, once the process has ended, with its exit code or
    // signal and the milliseconds it took to end.
    async terminate() {
      const started = performance.now();
      child.kill("SIGTERM");
      const ended = await exited;
      return { ...ended, ms: performance.now() - started };
    },
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
      await exited;
      clearTimeout(timer);
    },
  };
}

// A fixture tree in a temporary folder, seen by the bridge as drive T:.
// `files` maps relative POSIX paths to contents; a path ending in "/" is a folder.
// With `privateHome` the bridge also gets a home folder of its own, outside
// the drive, so that the search index cache and the home index stay there.
export async function makeFixture(files, { privateHome = false } = {}) {
  const root = await mkdtemp(join(tmpdir(), "olvane-fixture-"));
  const home = privateHome ? await mkdtemp(join(tmpdir(), "olvane-home-")) : null;
  const homeEnv = home
    ? {
        HOME: home,
        XDG_DATA_HOME: join(home, ".local", "share"),
        XDG_CONFIG_HOME: join(home, ".config"),
        XDG_CACHE_HOME: join(home, ".cache"),
      }
    : {};
  for (const [relative, content] of Object.entries(files)) {
    const target = join(root, relative);
    if (relative.endsWith("/")) {
      await mkdir(target, { recursive: true });
    } else {
      await mkdir(dirname(target), { recursive: true });
      await writeFile(target, content);
    }
  }
  return {
    root,
    home,
    drives: { OLVANE_DRIVES: `T:=${root}`, TZ: "America/Lima", LANG: "es_PE.UTF-8", ...homeEnv },
    async remove() {
      await rm(root, { recursive: true, force: true });
      if (home) await rm(home, { recursive: true, force: true });
    },
  };
}

// A folder of `count` empty files named f000000.txt, f000001.txt, ...: a
// listing long enough to scroll.
export async function makeBigFolder(folder, count) {
  await mkdir(folder);
  for (let start = 0; start < count; start += 1000) {
    const batch = [];
    for (let i = start; i < Math.min(start + 1000, count); ++i)
      batch.push(writeFile(join(folder, `f${String(i).padStart(6, "0")}.txt`), ""));
    await Promise.all(batch);
  }
}

// A fresh browser profile in a temporary folder, removed by close().
export async function openBrowser() {
  const profile = await mkdtemp(join(tmpdir(), "olvane-e2e-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: false,
    args: kChromiumFlags,
    locale: "es-PE",
    timezoneId: "America/Lima",
  });
  const page = context.pages()[0] ?? (await context.newPage());
  return {
    context,
    page,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

export const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );

// Polls `probe` until it returns true; the disk and the back end change on their own time.
export async function eventually(probe, what, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await probe())) {
    if (Date.now() > deadline) throw new Error(`still not true: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const kPageTimeoutMs = 15_000;

export async function waitForPath(page, path, timeoutMs = kPageTimeoutMs) {
  await page.waitForFunction(
    (expected) => document.querySelector('[data-testid="pane-path-left"]')?.textContent === expected,
    path,
    { timeout: timeoutMs },
  );
}

// Opens a folder in the left pane: from the home page through its search
// field, elsewhere through the address bar.
export async function openFolder(page, path, timeoutMs = kPageTimeoutMs) {
  const address = page.getByTestId("address-left");
  const homeField = page.getByTestId("toolbar-left").getByRole("textbox");
  // Which of the two the pane shows is known once the page has drawn one.
  await address.or(homeField).first().waitFor({ timeout: timeoutMs });
  const onHome = (await address.count()) === 0;
  if (!onHome) await address.click();
  const field = onHome ? homeField : page.getByRole("textbox", { name: "Ruta" });
  await field.fill(path);
  await field.press("Enter");
  await waitForPath(page, path, timeoutMs);
}

// What a test may leave open over the page: a dialog (not one kept drawn
// while closed, hidden from assistive technology), a menu, the quick look.
const kLeftOpen =
  '[role="dialog"]:not([aria-hidden="true"]), [role="menu"], [data-testid="more-menu"], [data-testid="context-menu"], [data-testid="quicklook"]';

// Run after each test of a suite that shares one page. What a failed test
// left open is closed by Escape, or else by loading the page again on the
// folder the left pane showed, so that the next test starts on a page it can
// reach and the failure stays with the test that caused it. A test that
// passed leaves the page as it is: the next one may go on from there.
export async function closeWhatIsLeftOpen(test, page, url) {
  if (test.passed) return;
  const open = page.locator(kLeftOpen);
  for (let attempt = 0; attempt < 3 && (await open.count()) > 0; ++attempt) {
    await page.keyboard.press("Escape");
    await open.first().waitFor({ state: "detached", timeout: 1_000 }).catch(() => {});
  }
  if ((await open.count()) === 0) return;
  const place = await page.getByTestId("pane-path-left").textContent();
  await page.goto(url);
  if (place && place !== "olvane://home") await openFolder(page, place);
  else await page.getByTestId("pane-left").waitFor({ timeout: kPageTimeoutMs });
}

// Selects the left pane's row of `path`, presses Space and waits for the quick
// look to show that path as `kind`.
export async function quickLookOn(page, path, kind, timeoutMs = kPageTimeoutMs) {
  await page.locator(`[data-testid="pane-left"] [data-path="${path}"]`).click();
  await page.keyboard.press("Space");
  await page.waitForFunction(
    ([p, k]) => {
      const card = document.querySelector('[data-testid="quicklook"]');
      return card?.getAttribute("data-path") === p && card.getAttribute("data-kind") === k;
    },
    [path, kind],
    { timeout: timeoutMs },
  );
}

export async function toastWith(page, text) {
  await page.getByTestId("toast").filter({ hasText: text }).first().waitFor({ timeout: kPageTimeoutMs });
}

// A 4 × 3 light grey RGB picture, as PNG bytes.
export function png() {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(4, 0);
  header.writeUInt32BE(3, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.concat(Array.from({ length: 3 }, () => Buffer.from([0, ...Array(12).fill(200)])));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
