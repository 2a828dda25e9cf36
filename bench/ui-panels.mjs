// The page's panels in Chromium through the loopback bridge.
// - Quick look of a 256 KB JavaScript file: from the Space key press to the
//   paint that shows highlighted code, against the same text fetched through
//   the bridge and shown unhighlighted in a monospace block of the same page
//   (goal: ratio <= 2.0). The first opening, which loads the quick look's
//   code, is reported apart.
// - Bulk rename of 2,000 selected files: a keystroke in "Prefijo" to the
//   painted preview rows that show the new prefix (the 80 ms wait for the
//   typing to pause included); the goal is a p95 within 100 ms. The same
//   wait and request through a page that does nothing else give the floor:
//   the bridge, the back end's preview and the frame clock.
// - The operations drawer with 20 operations: an "operation-progress" event
//   for one of them, from the event reaching the page to the next paint; the
//   reference is one frame at 60 Hz (16.7 ms). An event the page does not
//   listen to, timed the same way, shows the floor under that reference.
// - The four connection dialogs (MCP, default explorer, cloud, phone): from the
//   press on the button that opens each (its event time, by the page's clock)
//   to the paint that shows it, the first
//   opening (which loads its code) apart from the later ones (goal 100 ms);
//   and an "mcp-status-changed" event to the open MCP dialog's next paint
//   (goal: one 60 Hz frame).
// For the drawer and the MCP dialog a shorter traced run of the same events
// also prints the page's main-thread work per event (scripts, style, layout,
// paint and layerization of the frame that shows it), which the load of the
// machine disturbs less than the time to the paint.
// rename_ratio is the rename p95 over its 100 ms goal (goal <= 1.0); the last
// line, ratio=, is the quick look's highlighted over unhighlighted time.
// Run it with bench/ui.sh panels, which checks its outside tools and builds
// the bridge it gets in OLVANE_DEVBRIDGE.
// BENCH_PANELS=rename,drawer (any of quicklook, rename, drawer, connect) runs
// only those parts; all run by default.
import { open } from "node:fs/promises";
import { join } from "node:path";

import { makeFixture, openBrowser, openFolder, startBridge } from "../tests/e2e/harness.mjs";
import { mainThreadWork, socketMessage } from "./page_trace.mjs";

const kFiles = 2_000;
const kKeystrokes = 30;
const kOperations = 20;
const kEvents = 120;
const kRenameGoalMs = 100;
const kFrameMs = 1000 / 60;
const kTimeoutMs = 60_000;
const kTextBytes = 256 * 1024 - 512;
const kQuickLooks = 12;
const kParts = new Set((process.env.BENCH_PANELS ?? "quicklook,rename,drawer,connect").split(","));

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

async function makeDrive() {
  const fixture = await makeFixture({ "lote/": "", "codigo/grande.js": javascriptText() }, { privateHome: true });
  const batch = [];
  for (let i = 0; i < kFiles; i += 1) {
    batch.push(open(join(fixture.root, "lote", `IMG_${String(i).padStart(4, "0")}.jpg`), "w").then((file) => file.close()));
    if (batch.length === 500) await Promise.all(batch.splice(0));
  }
  await Promise.all(batch);
  return fixture;
}

// In the page: resolves with the time of the paint that first shows the first
// preview row's new name starting with `prefix`: the check runs at the start
// of each frame, and a frame that finds the name paints it, so the message
// posted from there arrives once that paint is done.
function paintedPrefix(prefix) {
  return new Promise((resolve) => {
    const check = () => {
      const name = document.querySelector('[data-testid="rename-new-name"]')?.textContent ?? "";
      if (!name.startsWith(prefix)) {
        requestAnimationFrame(check);
        return;
      }
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve(performance.now());
      channel.port2.postMessage(null);
    };
    requestAnimationFrame(check);
  });
}

function javascriptText() {
  const block = (i) =>
    [
      `// Cuenta los elementos del grupo ${i} y devuelve su resumen.`,
      `export function resumen${i}(items, { limite = ${i % 50}, nombre = "grupo-${i}" } = {}) {`,
      "  const vistos = new Map();",
      "  for (const item of items) {",
      "    if (item.size > limite) vistos.set(item.name, (vistos.get(item.name) ?? 0) + 1);",
      "  }",
      "  return { nombre, total: vistos.size, lista: [...vistos.keys()].sort() };",
      "}",
      "",
    ].join("\n");
  let text = "";
  for (let i = 0; text.length < kTextBytes; i += 1) text += block(i);
  return text.slice(0, kTextBytes);
}

// In the page: a promise of the time from the next key press (or from
// `started`) to the paint that follows the appearance of `selector`.
function installPaintClock() {
  window.__paintAfter = (selector, started) =>
    new Promise((resolve) => {
      let from = started;
      if (from === undefined) window.addEventListener("keydown", (event) => (from = event.timeStamp), { capture: true, once: true });
      const check = () => {
        if (from === undefined || !document.querySelector(selector)) return requestAnimationFrame(check);
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => resolve(performance.now() - from);
          channel.port2.postMessage(null);
        });
      };
      check();
    });
}

async function quickLookTimes(page, bridge) {
  await openFolder(page, "T:\\codigo");
  await page.locator('[data-testid="pane-left"] [data-path="T:\\\\codigo\\\\grande.js"]').click();
  await page.evaluate(installPaintClock);
  const highlighted = [];
  for (let i = 0; i < kQuickLooks; i += 1) {
    await page.evaluate(() => {
      window.__painted = window.__paintAfter('[data-testid="quicklook-code"] .hljs-keyword');
    });
    await page.keyboard.press("Space");
    highlighted.push(await page.evaluate(() => window.__painted));
    await page.keyboard.press("Escape");
    await page.getByTestId("quicklook").waitFor({ state: "detached", timeout: kTimeoutMs });
  }
  const plain = [];
  for (let i = 0; i < kQuickLooks; i += 1) {
    plain.push(
      await page.evaluate(
        async ({ origin, token }) => {
          const started = performance.now();
          const reply = await fetch(`${origin}/ipc/get_file_preview`, {
            method: "POST",
            headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
            body: JSON.stringify({ path: "T:\\codigo\\grande.js" }),
          });
          const preview = (await reply.json()).ok;
          const block = document.createElement("pre");
          block.id = "plain-text";
          block.style.cssText = "position:fixed;inset:40px;overflow:auto;font:12.5px monospace;z-index:99;background:#161618";
          block.textContent = preview.text_content;
          document.body.appendChild(block);
          const ms = await window.__paintAfter("#plain-text", started);
          block.remove();
          return ms;
        },
        { origin: bridge.origin, token: bridge.token },
      ),
    );
  }
  return { first: highlighted[0], highlighted: highlighted.slice(1), plain };
}

// In the page: records, for each keystroke, when it came, the preview
// request's resource timing and the parse of its answer, so a keystroke's time
// splits into the typing pause (80 ms wait included), the bridge (request out,
// back end, answer headers), the answer's reading, its handover to the page's
// script, the parse and the render up to the paint.
function installRenamePieces() {
  const parse = JSON.parse;
  window.__renamePieces = { keys: [], parses: [], parse };
  const pieces = window.__renamePieces;
  window.addEventListener("keydown", (event) => pieces.keys.push(event.timeStamp), { capture: true });
  performance.clearResourceTimings();
  JSON.parse = function (text, reviver) {
    const started = performance.now();
    const value = parse.call(this, text, reviver);
    const ended = performance.now();
    if (typeof text === "string" && text.includes('"original_path"')) pieces.parses.push([started, ended]);
    return value;
  };
}

// In the page: the pieces of the keystroke just timed, whose paint came at `painted`.
function takeRenamePieces(painted) {
  const { keys, parses } = window.__renamePieces;
  const key = keys[0];
  const request = performance
    .getEntriesByType("resource")
    .filter((entry) => entry.name.includes("/ipc/preview_bulk_rename"))
    .at(-1);
  const [parseStart, parseEnd] = parses.at(-1);
  keys.length = 0;
  parses.length = 0;
  performance.clearResourceTimings();
  return {
    pause: request.startTime - key,
    bridge: request.responseStart - request.startTime,
    read: request.responseEnd - request.responseStart,
    handover: parseStart - request.responseEnd,
    parse: parseEnd - parseStart,
    render: painted - parseEnd,
  };
}

// In the page: a keystroke's path through a page that does nothing else, timed
// from its start: the 80 ms wait, the same preview request through the same
// bridge, its parse, and the first new name written into a field of its own,
// to the paint that follows.
function minimalRenameAndTime(body) {
  let shown = document.getElementById("bench-minimal-rename");
  if (!shown) {
    shown = document.createElement("output");
    shown.id = "bench-minimal-rename";
    shown.style.cssText = "position:fixed;right:8px;bottom:8px;z-index:99999;background:#fff;color:#000";
    document.body.append(shown);
  }
  return new Promise((resolve) => {
    const started = performance.now();
    setTimeout(async () => {
      const response = await fetch("/ipc/preview_bulk_rename", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        credentials: "same-origin",
        body,
      });
      shown.textContent = JSON.parse(await response.text()).ok[0].new_name;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - started);
        channel.port2.postMessage(null);
      });
    }, 80);
  });
}

async function renamePreviewTimes(page) {
  await openFolder(page, "T:\\lote", kTimeoutMs);
  await page.locator('[data-testid="entries-left"] [data-path]').first().click();
  await page.keyboard.press("Control+a");
  await page.getByTestId("toolbar-left").getByTitle("Renombrado masivo con Regex y vista previa").click();
  const dialog = page.getByTestId("bulk-rename");
  await dialog.getByText(`Renombrado Masivo (${kFiles} elementos)`).waitFor({ timeout: kTimeoutMs });
  await dialog.getByTestId("rename-new-name").first().waitFor({ timeout: kTimeoutMs });
  const field = dialog.getByLabel("Prefijo");
  await field.click();
  let lastBody = null;
  const keepBody = (request) => {
    if (request.url().includes("/ipc/preview_bulk_rename")) lastBody = request.postData();
  };
  page.on("request", keepBody);
  await page.evaluate(installRenamePieces);
  const times = [];
  const pieces = [];
  const letters = "abcdefghijklmnopqrstuvwxyz";
  let prefix = "";
  for (let i = 0; i < kKeystrokes; i += 1) {
    const key = letters[i % letters.length];
    prefix += key;
    const painted = page.evaluate(paintedPrefix, prefix);
    const pressed = await page.evaluate(() => performance.now());
    await page.keyboard.press(key);
    const paintedAt = await painted;
    times.push(paintedAt - pressed);
    pieces.push(await page.evaluate(takeRenamePieces, paintedAt));
  }
  await page.evaluate(() => {
    JSON.parse = window.__renamePieces.parse;
  });
  page.off("request", keepBody);
  const minimal = [];
  for (let i = 0; i < kKeystrokes; i += 1) {
    const body = JSON.parse(lastBody);
    body.rule.prefix = `minimo-${i}-`;
    minimal.push(await page.evaluate(minimalRenameAndTime, JSON.stringify(body)));
  }
  await dialog.getByRole("button", { name: "Cancelar" }).click();
  return { times, pieces, minimal };
}

function operation(id, index, bytesDone) {
  return {
    id,
    kind: index % 2 ? "move" : "copy",
    sources: [`T:\\origen\\archivo-${index}.bin`],
    destination: `T:\\destino-${index}`,
    status: "running",
    bytes_done: bytesDone,
    bytes_total: 1024 ** 3,
    files_done: 0,
    files_total: 1,
    current_file: `T:\\origen\\archivo-${index}.bin`,
    speed_bps: 50 * 1024 ** 2,
    eta_secs: 12,
    conflict_strategy: "rename",
    error: null,
  };
}

// In the page: every event message that reaches the page is timed to the
// paint that follows it.
function installEventPaintClock() {
  window.__eventPaints = [];
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", () => {
        const arrived = performance.now();
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => window.__eventPaints.push(performance.now() - arrived);
          channel.port2.postMessage(null);
        });
      });
    }
  };
}

const kTracedEvents = 40;

// The main-thread work of `kTracedEvents` events that `send(i)` delivers.
function tracedWork(context, page, send) {
  const drive = async () => {
    for (let i = 1; i <= kTracedEvents; i += 1) await send(i);
  };
  return mainThreadWork(context, page, drive, socketMessage);
}

// Sends the `i`th event and waits for the paint that follows it.
async function sentAndPainted(bridge, page, event, payload, i) {
  await bridge.emit(event, payload);
  await page.waitForFunction((n) => window.__eventPaints.length >= n, i, { timeout: kTimeoutMs });
}

// Puts the event paint clock in the page, which loads again for it, unless an
// earlier part did.
async function withEventPaintClock(page) {
  if (await page.evaluate(() => Array.isArray(window.__eventPaints))) return;
  await page.addInitScript(installEventPaintClock);
  await page.reload();
  await page.getByTestId("pane-path-left").waitFor({ timeout: kTimeoutMs });
}

async function drawerRepaintTimes(page, context, bridge) {
  await withEventPaintClock(page);
  const ids = Array.from({ length: kOperations }, (_, i) => `bench-op-${i}`);
  for (const [index, id] of ids.entries()) await bridge.emit("operation-progress", operation(id, index, 0));
  await page.getByTestId("operations-button").click();
  const drawer = page.getByTestId("operations-drawer");
  await page.waitForFunction((n) => document.querySelectorAll('[data-testid="operation-card"]').length === n, kOperations, {
    timeout: kTimeoutMs,
  });
  await drawer.waitFor({ timeout: kTimeoutMs });
  await page.evaluate(() => window.__eventPaints.splice(0));
  for (let i = 1; i <= kEvents; i += 1) {
    await sentAndPainted(bridge, page, "operation-progress", operation(ids[i % kOperations], i % kOperations, i * 1024 ** 2), i);
  }
  const repaints = await page.evaluate(() => window.__eventPaints.splice(0));
  const work = await tracedWork(context, page, (i) =>
    sentAndPainted(bridge, page, "operation-progress", operation(ids[i % kOperations], i % kOperations, (kEvents + i) * 1024 ** 2), i),
  );
  await page.evaluate(() => window.__eventPaints.splice(0));
  // The floor under both event goals: an event the page does not listen to,
  // timed the same way, costs the wait for the next frame and its paint.
  for (let i = 1; i <= kEvents; i += 1) await sentAndPainted(bridge, page, "bench-unheard", { i }, i);
  const floor = await page.evaluate(() => window.__eventPaints.splice(0));
  // The parts after this one find the drawer closed, as this one found it.
  await drawer.getByRole("button", { name: "Cerrar" }).click();
  await drawer.waitFor({ state: "detached", timeout: kTimeoutMs });
  return { repaints, work, floor };
}

const kPanelOpenings = 5;
const kPanelGoalMs = 100;

// Each connection dialog: what readies its opening (a menu shown), the press
// that opens it, and its test id.
const kConnectPanels = [
  ["mcp-modal", openMoreMenu, (page) => page.getByTestId("more-menu").getByText("Conexión con Antigravity (MCP)").click()],
  ["default-explorer-modal", openMoreMenu, (page) => page.getByTestId("more-menu").getByText("Explorador predeterminado").click()],
  ["cloud-modal", null, (page) => page.getByTestId("sidebar").getByText("OneDrive", { exact: true }).click()],
  ["mirtal-modal", null, (page) => page.getByTestId("sidebar").getByText("Móvil", { exact: true }).click()],
];

async function openMoreMenu(page) {
  await page.getByTitle("Más opciones").click();
  await page.getByTestId("more-menu").waitFor({ timeout: kTimeoutMs });
}

async function moreMenuItem(page, label) {
  await openMoreMenu(page);
  await page.getByTestId("more-menu").getByText(label).click();
}

// In the page: resolves with the time from the next press (its event time) to
// the paint after the dialog `testId` appears, measured by the page's own
// clock so that the driver's round trips are not counted.
function armOpeningClock(testId) {
  window.__opening = new Promise((resolve) => {
    let pressed = null;
    document.addEventListener("pointerdown", (event) => (pressed = event.timeStamp), { capture: true, once: true });
    const observer = new MutationObserver(() => {
      if (pressed === null || !document.querySelector(`[data-testid="${testId}"]`)) return;
      observer.disconnect();
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - pressed);
        channel.port2.postMessage(null);
      });
    });
    observer.observe(document.body, { subtree: true, childList: true });
  });
}

// From the opening press to the paint after the dialog appears.
async function paintedOpening(page, testId, ready, open) {
  if (ready) await ready(page);
  await page.evaluate(armOpeningClock, testId);
  await open(page);
  await page.getByTestId(testId).waitFor({ timeout: kTimeoutMs });
  const painted = await page.evaluate(() => window.__opening);
  await page.keyboard.press("Escape");
  await page.getByTestId(testId).waitFor({ state: "detached", timeout: kTimeoutMs });
  return painted;
}

async function connectPanelTimes(page, context, bridge) {
  await withEventPaintClock(page);
  const first = [];
  const later = [];
  for (const [testId, ready, open] of kConnectPanels) {
    first.push(await paintedOpening(page, testId, ready, open));
    for (let i = 0; i < kPanelOpenings; i += 1) later.push(await paintedOpening(page, testId, ready, open));
  }
  const status = await bridge.invoke("mcp_get_status", {});
  await page.evaluate(() => window.__eventPaints.splice(0));
  await moreMenuItem(page, "Conexión con Antigravity (MCP)");
  await page.getByTestId("mcp-modal").waitFor({ timeout: kTimeoutMs });
  await page.evaluate(() => window.__eventPaints.splice(0));
  const statusWithCall = (detail, i) => ({
    ...status,
    recent_logs: [{ timestamp_ms: Date.now(), tool: "olvane_search", detail, elapsed_ms: i, ok: true }],
  });
  for (let i = 1; i <= kEvents; i += 1) {
    await sentAndPainted(bridge, page, "mcp-status-changed", statusWithCall(`consulta ${i}`, i), i);
  }
  const repaints = await page.evaluate(() => window.__eventPaints.splice(0));
  const work = await tracedWork(context, page, (i) =>
    sentAndPainted(bridge, page, "mcp-status-changed", statusWithCall(`traza ${i}`, i), i),
  );
  await page.evaluate(() => window.__eventPaints.splice(0));
  await page.keyboard.press("Escape");
  return { first, later, repaints, work };
}

const fixture = await makeDrive();
const bridge = await startBridge([], fixture.drives);
const browser = await openBrowser();
try {
  const { page, context } = browser;
  await page.setViewportSize({ width: 1220, height: 760 });
  await page.goto(bridge.url);
  await page.getByTestId("pane-path-left").waitFor({ timeout: kTimeoutMs });

  const quickLook = kParts.has("quicklook") ? await quickLookTimes(page, bridge) : null;
  const { times: rename, pieces: renamePieces, minimal: renameMinimal } = kParts.has("rename") ? await renamePreviewTimes(page) : {};
  const drawer = kParts.has("drawer") ? await drawerRepaintTimes(page, context, bridge) : null;
  const panels = kParts.has("connect") ? await connectPanelTimes(page, context, bridge) : null;

  if (rename) {
    console.log(`rename_files=${kFiles} keystrokes=${kKeystrokes}`);
    console.log(`reference=rename goal ${kRenameGoalMs} ms (80 ms typing pause included)`);
    console.log(`rename_preview_keystroke_p50_ms=${percentile(rename, 50).toFixed(1)}`);
    console.log(`rename_preview_keystroke_p95_ms=${percentile(rename, 95).toFixed(1)}`);
    const pieceFigures = Object.keys(renamePieces[0]).map((piece) => {
      const values = renamePieces.map((keystroke) => keystroke[piece]);
      return `${piece} ${percentile(values, 50).toFixed(1)}/${percentile(values, 95).toFixed(1)}`;
    });
    console.log(`rename_preview_pieces_p50/p95_ms=${pieceFigures.join(", ")}`);
    console.log(
      `rename_minimal_page_p50_ms=${percentile(renameMinimal, 50).toFixed(1)} p95=${percentile(renameMinimal, 95).toFixed(1)} (the same wait and request with nothing else in the way)`,
    );
  }
  if (drawer) {
    console.log(`drawer_operations=${kOperations} progress_events=${kEvents}; reference: one 60 Hz frame (16.7 ms)`);
    console.log(`drawer_progress_repaint_p50_ms=${percentile(drawer.repaints, 50).toFixed(1)}`);
    console.log(`drawer_progress_repaint_p95_ms=${percentile(drawer.repaints, 95).toFixed(1)}`);
    console.log(`drawer_progress_repaint_ratio=${(percentile(drawer.repaints, 95) / kFrameMs).toFixed(3)}`);
    console.log(`drawer_progress_work_p50_ms=${percentile(drawer.work, 50).toFixed(2)} (main thread, traced)`);
    console.log(`drawer_progress_work_p95_ms=${percentile(drawer.work, 95).toFixed(2)}`);
    console.log(`unheard_event_repaint_p50_ms=${percentile(drawer.floor, 50).toFixed(1)}`);
    console.log(`unheard_event_repaint_p95_ms=${percentile(drawer.floor, 95).toFixed(1)}`);
  }
  if (rename) console.log(`rename_ratio=${(percentile(rename, 95) / kRenameGoalMs).toFixed(3)}`);
  if (panels) {
    console.log(`connect_panels=${kConnectPanels.length} openings_each=${kPanelOpenings} mcp_events=${kEvents}`);
    console.log(`connect_panel_first_open_max_ms=${Math.max(...panels.first).toFixed(1)}`);
    console.log(`connect_panel_open_p50_ms=${percentile(panels.later, 50).toFixed(1)}`);
    console.log(`connect_panel_open_p95_ms=${percentile(panels.later, 95).toFixed(1)}`);
    console.log(`connect_panel_open_ratio=${(percentile(panels.later, 95) / kPanelGoalMs).toFixed(3)}`);
    console.log(`mcp_status_repaint_p95_ms=${percentile(panels.repaints, 95).toFixed(1)}`);
    console.log(`mcp_status_work_p50_ms=${percentile(panels.work, 50).toFixed(2)} (main thread, traced)`);
    console.log(`mcp_status_work_p95_ms=${percentile(panels.work, 95).toFixed(2)}`);
    console.log(`mcp_status_repaint_ratio=${(percentile(panels.repaints, 95) / kFrameMs).toFixed(3)}`);
  }
  if (quickLook) {
    const quickLookRatio = percentile(quickLook.highlighted, 50) / percentile(quickLook.plain, 50);
    console.log(`quicklook_text_bytes=${kTextBytes} openings=${kQuickLooks}`);
    console.log("quicklook_reference=the same preview fetched through the bridge and shown unhighlighted in a <pre>");
    console.log(`quicklook_first_open_ms=${quickLook.first.toFixed(1)}`);
    console.log(`quicklook_highlighted_p50_ms=${percentile(quickLook.highlighted, 50).toFixed(1)}`);
    console.log(`quicklook_highlighted_p95_ms=${percentile(quickLook.highlighted, 95).toFixed(1)}`);
    console.log(`quicklook_plain_p50_ms=${percentile(quickLook.plain, 50).toFixed(1)}`);
    console.log(`quicklook_plain_p95_ms=${percentile(quickLook.plain, 95).toFixed(1)}`);
    console.log(`ratio=${quickLookRatio.toFixed(2)}`);
  }
} finally {
  await browser.close();
  await bridge.stop();
  await fixture.remove();
}
