// Opens a folder of 100,000 entries in the page and reports how long the first
// rows take to show (goal: 1.5 s) and the page's heap. The outside reference
// is find printing the name, size and time of every entry, piped through sort:
// the same facts in a sorted list, with no page to draw. The bare
// list_directory round trip through the loopback bridge is shown beside it.
// Each side runs RUNS times (5 by default; every page opening on a freshly
// loaded page) and reports its best and median; the goal and the ratio go by
// the medians. The same opening is then timed in the real window (WebKitGTK,
// under Xvfb) when olvane_window_listing is built beside the bridge.
// Run it with bench/ui.sh listing, which checks its outside tools and builds
// the bridge it gets in OLVANE_DEVBRIDGE.
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { open } from "node:fs/promises";
import { join } from "node:path";

import { makeFixture, openBrowser, startBridge } from "../tests/e2e/harness.mjs";

const kEntries = 100_000;
const kBatch = 2000;
const kTimeoutMs = 60_000;
const kGoalMs = 1500;
const kReference = "find -printf | sort";
const kRuns = Number(process.env.RUNS ?? 5);

const best = (values) => Math.min(...values);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (name, values) =>
  console.log(`${name}_best_ms=${best(values).toFixed(1)} ${name}_median_ms=${median(values).toFixed(1)} (runs: ${values.map((v) => v.toFixed(0)).join(" ")})`);

// The real window's first rows, one opening per start of the window.
function windowFirstRows(fixture) {
  const program = join(process.env.OLVANE_DEVBRIDGE, "../../../bench/olvane_window_listing");
  if (!existsSync(program) || !existsSync("/usr/bin/xvfb-run")) return null;
  const env = {
    ...process.env,
    ...fixture.drives,
    XDG_DATA_HOME: join(fixture.root, ".window-data"),
    XDG_CACHE_HOME: join(fixture.root, ".window-cache"),
    XDG_CONFIG_HOME: join(fixture.root, ".window-config"),
  };
  const times = [];
  for (let run = 0; run < kRuns; run += 1) {
    const out = execFileSync(
      "xvfb-run",
      ["-a", "-s", "-screen 0 1600x1000x24", program, "T:\\big", "T:\\big\\archivo-000000.txt", "T:\\small", "T:\\small\\a.txt"],
      { env, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"], timeout: kTimeoutMs * 2 },
    );
    const shown = /window_first_rows_ms=([0-9.]+)/.exec(out);
    if (!shown) throw new Error(`the window gave no figure: ${out}`);
    times.push(Number(shown[1]));
  }
  return times;
}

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
  // A freshly loaded page with the event socket connected: a small folder
  // opens through the same event first.
  const freshPage = async () => {
    await page.goto(bridge.url);
    await page.getByTestId("pane-path-left").waitFor({ timeout: kTimeoutMs });
    for (let attempt = 0; attempt < 40; attempt += 1) {
      const shown = await openInPage(page, bridge, "T:\\small", "T:\\small\\a.txt").catch(() => null);
      if (shown !== null) return;
    }
    throw new Error("the page never opened the small folder");
  };

  const bare = [];
  const reference = [];
  const firstRows = [];
  for (let i = 0; i < kRuns; i += 1) {
    bare.push(await bareListing(bridge));
    reference.push(await findAndSort(join(fixture.root, "big")));
  }
  for (let i = 0; i < kRuns; i += 1) {
    await freshPage();
    firstRows.push(await openInPage(page, bridge, "T:\\big", "T:\\big\\archivo-000000.txt"));
  }
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  const rows = await page.locator('[data-testid="entries-left"] [data-path]').count();
  const windowRows = windowFirstRows(fixture);

  console.log(`entries=${kEntries} runs=${kRuns} load=${(await import("node:os")).loadavg().map((v) => v.toFixed(2)).join(" ")}`);
  console.log(`reference=${kReference}`);
  spread("reference", reference);
  spread("bare_list_directory", bare);
  spread("first_rows", firstRows);
  console.log(`goal: first rows <= ${kGoalMs} ms (median): ${median(firstRows) <= kGoalMs ? "met" : "MISSED"}`);
  if (windowRows) {
    spread("window_first_rows", windowRows);
    console.log(`goal: first rows in the real window <= ${kGoalMs} ms (median): ${median(windowRows) <= kGoalMs ? "met" : "MISSED"}`);
  } else {
    console.log("window_first_rows: not measured (olvane_window_listing or xvfb-run missing)");
  }
  console.log(`rows_drawn=${rows}`);
  console.log(`heap_mb=${(usedSize / 1048576).toFixed(1)}`);
  console.log(`ratio=${(median(firstRows) / median(reference)).toFixed(2)}`);
} finally {
  await browser.close();
  await bridge.stop();
  await fixture.remove();
}
