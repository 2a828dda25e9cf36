// Opens a folder of 100,000 entries in the page and reports how long the first
// rows take to show (goal: 1.5 s) and the page's heap. The outside reference
// is find printing the name, size and time of every entry, piped through sort:
// the same facts in a sorted list, with no page to draw. The bare
// list_directory round trip through the loopback bridge is shown beside it.
// Needs OLVANE_DEVBRIDGE (the olvane-devbridge executable) and /usr/bin/chromium.
import { spawn } from "node:child_process";
import { open } from "node:fs/promises";
import { join } from "node:path";

import { makeFixture, openBrowser, startBridge } from "../tests/e2e/harness.mjs";

const kEntries = 100_000;
const kBatch = 2000;
const kTimeoutMs = 60_000;
const kGoalMs = 1500;
const kReference = "find -printf | sort";

async function makeBigFolder() {
  const fixture = await makeFixture({ "big/": "", "small/a.txt": "a" });
  for (let start = 0; start < kEntries; start += kBatch) {
    const batch = [];
    for (let i = start; i < Math.min(start + kBatch, kEntries); i += 1) {
      const name = `archivo-${String(i).padStart(6, "0")}.txt`;
      batch.push(open(join(fixture.root, "big", name), "w").then((file) => file.close()));
    }
    await Promise.all(batch);
  }
  return fixture;
}

async function bareListing(bridge) {
  const started = performance.now();
  const response = await fetch(`${bridge.origin}/ipc/list_directory`, {
    method: "POST",
    headers: { Authorization: `Bearer ${bridge.token}`, "Content-Type": "application/json" },
    body: JSON.stringify({ path: "T:\\big", showHidden: false, sortBy: "name", sortDir: "asc" }),
  });
  const reply = await response.json();
  const elapsed = performance.now() - started;
  if (!("ok" in reply)) throw new Error(`list_directory failed: ${reply.err}`);
  if (reply.ok.entries.length !== kEntries) throw new Error(`listed ${reply.ok.entries.length} entries`);
  return elapsed;
}

// find lists the folder with sizes and times, sort orders the lines; resolves
// with the milliseconds until sort has written its last line.
function findAndSort(folder) {
  const started = performance.now();
  return new Promise((resolve, reject) => {
    const env = { ...process.env, LC_ALL: "C" };
    const find = spawn("find", [folder, "-mindepth", "1", "-maxdepth", "1", "-printf", "%f\\t%s\\t%T@\\n"], { env });
    const sort = spawn("sort", [], { env, stdio: ["pipe", "pipe", "inherit"] });
    find.stdout.pipe(sort.stdin);
    let lines = 0;
    sort.stdout.on("data", (chunk) => {
      for (const byte of chunk) if (byte === 10) lines += 1;
    });
    find.on("error", reject);
    sort.on("error", reject);
    sort.on("close", (code) => {
      if (code !== 0 || lines !== kEntries) reject(new Error(`find | sort gave ${lines} lines (exit ${code})`));
      else resolve(performance.now() - started);
    });
  });
}

// Asks the page to open `path` in a new tab and waits until `rowPath` is drawn.
async function openInPage(page, bridge, path, rowPath) {
  const selector = `[data-path="${rowPath.replace(/\\/g, "\\\\")}"]`;
  const started = performance.now();
  await bridge.emit("open-external-path", { path, select_path: null });
  await page.waitForSelector(selector, { timeout: kTimeoutMs });
  return performance.now() - started;
}

const fixture = await makeBigFolder();
const bridge = await startBridge([], fixture.drives);
const browser = await openBrowser();
try {
  const { page } = browser;
  await page.goto(bridge.url);
  await page.getByTestId("pane-path-left").waitFor({ timeout: kTimeoutMs });
  // Warm up: the event socket is connected once a small folder opens this way.
  for (let attempt = 0; attempt < 40; attempt += 1) {
    const shown = await openInPage(page, bridge, "T:\\small", "T:\\small\\a.txt").catch(() => null);
    if (shown !== null) break;
  }

  const bare = [];
  for (let i = 0; i < 3; i += 1) bare.push(await bareListing(bridge));
  const bareMs = Math.min(...bare);
  const reference = [];
  for (let i = 0; i < 3; i += 1) reference.push(await findAndSort(join(fixture.root, "big")));
  const referenceMs = Math.min(...reference);

  const firstRowsMs = await openInPage(page, bridge, "T:\\big", "T:\\big\\archivo-000000.txt");
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  const rows = await page.locator('[data-testid="entries-left"] [data-path]').count();

  console.log(`entries=${kEntries}`);
  console.log(`reference=${kReference}`);
  console.log(`reference_ms=${referenceMs.toFixed(1)}`);
  console.log(`bare_list_directory_ms=${bareMs.toFixed(1)}`);
  console.log(`first_rows_ms=${firstRowsMs.toFixed(1)}`);
  console.log(`goal: first rows <= ${kGoalMs} ms: ${firstRowsMs <= kGoalMs ? "met" : "MISSED"}`);
  console.log(`rows_drawn=${rows}`);
  console.log(`heap_mb=${(usedSize / 1048576).toFixed(1)}`);
  console.log(`ratio=${(firstRowsMs / referenceMs).toFixed(2)}`);
} finally {
  await browser.close();
  await bridge.stop();
  await fixture.remove();
}
