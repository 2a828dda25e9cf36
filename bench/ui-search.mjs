// The instant search in Chromium through the loopback bridge, over an index of
// 1,000,000 files that this benchmark writes and indexes: 50 typed queries,
// each timed from the input event to the paint that shows its rows, beside
// the back end's own search_files time for the same query. What the page adds
// (bridge, parse, paint) is that time less the 45 ms typing wait and the back
// end's time; the reference is one frame at 60 Hz (16.7 ms) and the ratio is
// the page's share at p50 over it (goal <= 1.0). Also: p95 after the wait
// (goal < 100 ms) and Ctrl+K to the painted palette (goal: one frame). The
// same queries through a page that does nothing but wait, ask and write the
// count give the floor under the page's share: the bridge and the frame clock;
// a key typed at the palette's pace into a field the page ignores, the floor
// under the palette's.
// Run it with bench/ui.sh search, which checks its outside tools and builds
// the bridge it gets in OLVANE_DEVBRIDGE. BENCH_SCALE=0.05 writes 50,000 files
// for a quick run.
import { execFileSync } from "node:child_process";

import { makeFixture, openBrowser, startBridge } from "../tests/e2e/harness.mjs";
import { mainThreadWork } from "./page_trace.mjs";

const kFiles = Math.round(1_000_000 * Number(process.env.BENCH_SCALE ?? 1));
const kQueries = 50;
const kWaitMs = 45;
const kFrameMs = 1000 / 60;
const kPaletteOpens = 10;
const kTimeoutMs = 120_000;
const kWords = ["informe", "factura", "proyecto", "año", "foto", "canción", "plano", "contrato", "nómina", "viaje"];

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

// 1000 files per folder, named from two words, a number and an extension.
function writeTree(root, count) {
  const script = `
import os, sys
root, count, words = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(",")
exts = ["pdf", "txt", "jpg", "docx", "mp3"]
for i in range(count):
    folder = os.path.join(root, f"{words[(i // 1000) % len(words)]} {i // 1000:04d}")
    if i % 1000 == 0:
        os.makedirs(folder, exist_ok=True)
    name = f"{words[i % 7 % len(words)]}-{words[(i // 7) % len(words)]} {i:07d}.{exts[i % len(exts)]}"
    os.close(os.open(os.path.join(folder, name), os.O_CREAT | os.O_WRONLY, 0o644))
`;
  execFileSync("python3", ["-c", script, root, String(count), kWords.join(",")], { stdio: "inherit" });
}

function queries() {
  const list = [];
  for (let i = 0; list.length < kQueries; i += 1) {
    const a = kWords[i % kWords.length];
    const b = kWords[(i * 3 + 1) % kWords.length];
    if (i % 5 === 0) list.push(`${a} ${String(i * 7919).padStart(7, "0").slice(0, 4)}`);
    else if (i % 5 === 1) list.push(a.normalize("NFD").replace(/[\u0300-\u036f]/g, ""));
    else list.push(`${a} ${b}`);
  }
  return list;
}

const searchQuery = (query) => ({
  query,
  root: null,
  extension: null,
  use_regex: false,
  min_size: null,
  max_size: null,
  only_dirs: false,
  limit: 150,
});

// In the page: types `query` into the search field at once and resolves, after
// the next paint, with the milliseconds from the input event to that paint,
// once the wait has shown its spinner and the rows shown are the answer's
// (its first path, and its count in the footer). The pieces of that time are
// kept in window.__searchPieces (see installSearchPieces).
function typeAndTime({ query, firstPath, rows, timeoutMs }) {
  const field = document.querySelector('[data-testid="instant-search"] input');
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  return new Promise((resolve, reject) => {
    const started = performance.now();
    let waited = false;
    const shown = () => {
      if (document.querySelector('[data-testid="search-loading"]')) waited = true;
      if (!waited || document.querySelector('[data-testid="search-loading"]')) return false;
      const hits = document.querySelectorAll('[data-testid="search-hit"]');
      const status = document.querySelector('[data-testid="search-status"]')?.textContent ?? "";
      return (rows === 0 || hits[0]?.getAttribute("data-path") === firstPath) && status.startsWith(`Mostrando ${rows} `);
    };
    const observer = new MutationObserver(() => {
      if (!shown()) return;
      const committed = performance.now();
      observer.disconnect();
      clearTimeout(timer);
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const painted = performance.now();
          window.__searchPieces.last = { started, committed, painted };
          resolve(painted - started);
        };
        channel.port2.postMessage(null);
      });
    });
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`no rows for ${query}`));
    }, timeoutMs);
    observer.observe(document.querySelector('[data-testid="instant-search"]'), {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
    setValue.call(field, query);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

// In the page: notes when each search answer's text is parsed, so that a
// keystroke's time can be split at the request, its answer, the parse and
// the commit of its rows.
function installSearchPieces() {
  const parse = JSON.parse;
  window.__searchPieces = { parses: [], parse, last: null };
  const pieces = window.__searchPieces;
  performance.clearResourceTimings();
  JSON.parse = function (text, reviver) {
    const started = performance.now();
    const value = parse.call(this, text, reviver);
    const ended = performance.now();
    if (typeof text === "string" && text.includes('"total_matches"')) pieces.parses.push([started, ended, text.length]);
    return value;
  };
}

// In the page: the pieces of the keystroke just timed, against the 45 ms wait.
function takeSearchPieces(waitMs) {
  const { parses, last } = window.__searchPieces;
  const request = performance
    .getEntriesByType("resource")
    .filter((entry) => entry.name.includes("/ipc/search_files"))
    .at(-1);
  const [parseStart, parseEnd, bytes] = parses.at(-1);
  parses.length = 0;
  performance.clearResourceTimings();
  return {
    wait_late: request.startTime - last.started - waitMs,
    bridge: request.responseStart - request.startTime,
    read: request.responseEnd - request.responseStart,
    handover: parseStart - request.responseEnd,
    parse: parseEnd - parseStart,
    commit: last.committed - parseEnd,
    paint: last.painted - last.committed,
    kb: bytes / 1024,
  };
}

// In the page: the same keystroke's path in a page that does nothing else, as
// the floor under the page's share: the wait, the same request through the
// same bridge, its parse, and its count written into a field of its own,
// timed to the paint that follows. Resolves with that time and the back end's
// time for this answer.
function minimalSearchAndTime({ body, waitMs }) {
  let shown = document.getElementById("bench-minimal-search");
  if (!shown) {
    shown = document.createElement("output");
    shown.id = "bench-minimal-search";
    shown.style.cssText = "position:fixed;right:8px;bottom:8px;z-index:99999;background:#fff;color:#000";
    document.body.append(shown);
  }
  return new Promise((resolve) => {
    const started = performance.now();
    setTimeout(async () => {
      const response = await fetch("/ipc/search_files", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        credentials: "same-origin",
        body,
      });
      const answer = JSON.parse(await response.text()).ok;
      shown.textContent = `${answer.items.length} de ${answer.total_matches}`;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve({ shownMs: performance.now() - started, backendMs: answer.elapsed_us / 1000 });
        channel.port2.postMessage(null);
      });
    }, waitMs);
  });
}

// In the page: from the Ctrl+K key press to the paint that first shows the
// palette's field. The check runs at the start of each frame; the frame that
// finds the field paints it, and a message posted from there arrives once
// that paint is done.
function installPaletteClock() {
  window.__paletteMs = [];
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "k" || !event.ctrlKey) return;
      const started = event.timeStamp;
      const check = () => {
        if (!document.querySelector('[data-testid="command-palette"] input')) return requestAnimationFrame(check);
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__paletteMs.push(performance.now() - started);
        channel.port2.postMessage(null);
      };
      requestAnimationFrame(check);
    },
    true,
  );
}

const fixture = await makeFixture({}, { privateHome: true });
const bridge = await startBridge([], fixture.drives);
const browser = await openBrowser();
try {
  const writeStarted = performance.now();
  writeTree(fixture.root, kFiles);
  const writeMs = performance.now() - writeStarted;
  const indexStarted = performance.now();
  await bridge.invoke("start_search_index", { roots: ["T:\\"], preferMft: false });
  for (;;) {
    const status = await bridge.invoke("get_index_status", {});
    if (!status.indexing && status.indexed_count >= kFiles) break;
    if (performance.now() - indexStarted > 20 * kTimeoutMs) throw new Error("the index was not built");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const indexMs = performance.now() - indexStarted;

  const { page } = browser;
  await page.setViewportSize({ width: 1220, height: 760 });
  await page.goto(bridge.url);
  await page.getByTestId("pane-path-left").waitFor({ timeout: kTimeoutMs });
  await page.evaluate(installPaletteClock);
  for (let i = 0; i < kPaletteOpens; i += 1) {
    await page.keyboard.press("Control+k");
    await page.getByTestId("command-palette").waitFor({ timeout: kTimeoutMs });
    await page.waitForFunction((n) => window.__paletteMs.length >= n, i + 1);
    await page.keyboard.press("Escape");
    await page.getByTestId("command-palette").waitFor({ state: "detached", timeout: kTimeoutMs });
  }
  const paletteMs = await page.evaluate(() => window.__paletteMs);

  // The floor under the palette's goal: a key typed at the same pace into a
  // field of the benchmark's own that the page does not listen to, from its
  // key press to the paint after its text changed.
  await page.evaluate(() => {
    const own = document.createElement("input");
    own.id = "bench-minimal-field";
    own.style.cssText = "position:fixed;right:8px;bottom:8px;z-index:99999";
    document.body.append(own);
    window.__keyPaints = [];
    let started = null;
    own.addEventListener("keydown", (event) => (started = event.timeStamp));
    own.addEventListener("input", () => {
      const from = started;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__keyPaints.push(performance.now() - from);
        channel.port2.postMessage(null);
      });
    });
  });
  await page.locator("#bench-minimal-field").click();
  for (let i = 0; i < kPaletteOpens; i += 1) {
    await page.keyboard.press("k");
    await page.waitForFunction((n) => window.__keyPaints.length >= n, i + 1);
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => true);
  }
  const unheardKeyMs = await page.evaluate(() => window.__keyPaints);
  await page.evaluate(() => document.getElementById("bench-minimal-field").remove());

  // A second pass under a trace: the page's main-thread work of each opening,
  // from the key press of the K to the end of the frame that paints the
  // palette. Each opening dispatches three key presses: Ctrl, K and Escape.
  const openAndClose = async () => {
    for (let i = 0; i < kPaletteOpens; i += 1) {
      await page.keyboard.press("Control+k");
      await page.getByTestId("command-palette").waitFor({ timeout: kTimeoutMs });
      await page.waitForFunction((n) => window.__paletteMs.length >= n, kPaletteOpens + i + 1);
      await page.keyboard.press("Escape");
      await page.getByTestId("command-palette").waitFor({ state: "detached", timeout: kTimeoutMs });
    }
  };
  const keyDown = (slice) => slice.name === "EventDispatch" && slice.args?.data?.type === "keydown";
  const keyWork = await mainThreadWork(browser.context, page, openAndClose, keyDown);
  const paletteWork = keyWork.filter((_, index) => index % 3 === 1);

  await page.keyboard.press("Control+Shift+F");
  await page.getByTestId("instant-search").waitFor({ timeout: kTimeoutMs });
  await page.getByTestId("search-status").filter({ hasText: "Mostrando" }).waitFor({ timeout: kTimeoutMs });

  await page.evaluate(installSearchPieces);
  const total = [];
  const backend = [];
  const added = [];
  const pieces = [];
  for (const query of queries()) {
    const answer = await bridge.invoke("search_files", { query: searchQuery(query) });
    const backendMs = answer.elapsed_us / 1000;
    const shownMs = await page.evaluate(typeAndTime, {
      query,
      firstPath: answer.items[0]?.path ?? null,
      rows: answer.items.length,
      timeoutMs: kTimeoutMs,
    });
    pieces.push(await page.evaluate(takeSearchPieces, kWaitMs));
    total.push(shownMs);
    backend.push(backendMs);
    added.push(shownMs - kWaitMs - backendMs);
  }

  const minimalAdded = [];
  for (const query of queries()) {
    const body = JSON.stringify({ query: searchQuery(query) });
    const { shownMs, backendMs } = await page.evaluate(minimalSearchAndTime, { body, waitMs: kWaitMs });
    minimalAdded.push(shownMs - kWaitMs - backendMs);
  }

  const addedP50 = percentile(added, 50);
  const afterWaitP95 = percentile(total, 95) - kWaitMs;
  console.log(`files=${kFiles} queries=${kQueries} load=${execFileSync("cat", ["/proc/loadavg"], { encoding: "utf8" }).trim()}`);
  console.log(`write_tree_s=${(writeMs / 1000).toFixed(1)} index_build_s=${(indexMs / 1000).toFixed(1)}`);
  console.log("reference=one 60 Hz frame (16.7 ms)");
  console.log(`keystroke_to_rows_p50_ms=${percentile(total, 50).toFixed(1)} (with the ${kWaitMs} ms wait)`);
  console.log(`keystroke_to_rows_p95_ms=${percentile(total, 95).toFixed(1)}`);
  console.log(`search_files_backend_p50_ms=${percentile(backend, 50).toFixed(2)}`);
  console.log(`search_files_backend_p95_ms=${percentile(backend, 95).toFixed(2)}`);
  console.log(`page_added_p50_ms=${addedP50.toFixed(1)} (bridge, parse, paint)`);
  console.log(`page_added_p95_ms=${percentile(added, 95).toFixed(1)}`);
  console.log(`after_wait_p95_ms=${afterWaitP95.toFixed(1)}`);
  console.log(
    `minimal_page_added_p50_ms=${percentile(minimalAdded, 50).toFixed(1)} p95=${percentile(minimalAdded, 95).toFixed(1)} (the same wait, request and paint with nothing else in the way)`,
  );
  const piece = (name, p) => percentile(pieces.map((entry) => entry[name]), p).toFixed(1);
  console.log(
    `keystroke_pieces_p50_ms: ${Object.keys(pieces[0])
      .map((name) => `${name}=${piece(name, 50)}`)
      .join(" ")} (bridge includes the back end's search)`,
  );
  console.log(`palette_first_open_ms=${paletteMs[0].toFixed(1)} (loads its code)`);
  console.log(`palette_open_p50_ms=${percentile(paletteMs.slice(1), 50).toFixed(1)}`);
  console.log(
    `unheard_keystroke_p50_ms=${percentile(unheardKeyMs, 50).toFixed(1)} (the same pace into a field the page does not listen to)`,
  );
  console.log(`palette_open_work_p50_ms=${percentile(paletteWork, 50).toFixed(1)} (traced, of ${paletteWork.length} openings)`);
  console.log(`goal: p95 after the wait < 100 ms: ${afterWaitP95 < 100 ? "met" : "MISSED"}`);
  console.log(`goal: palette opens within one frame: ${percentile(paletteMs.slice(1), 50) <= kFrameMs ? "met" : "MISSED"}`);
  console.log(`goal: page share p50 <= one frame: ${addedP50 <= kFrameMs ? "met" : "MISSED"}`);
  console.log(`ratio=${(addedP50 / kFrameMs).toFixed(2)}`);
} finally {
  await browser.close();
  await bridge.stop();
  await fixture.remove();
}
