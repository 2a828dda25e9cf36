// The window shell in Chromium through the loopback bridge: a keystroke in the
// home page's search field (30 pins, 24 recent items and the downloads the
// back end reports) and a sidebar click on a drive whose root holds 10,000
// entries, each timed from the input event to the next paint. The reference
// is one frame at 60 Hz (16.7 ms): the ratio is the keystroke's p95 over it
// (goal <= 1.0). Page load to the painted home page is reported too, and
// the page's main-thread work per keystroke from a traced second pass, and the
// floor under the reference: the same keys typed into a field of the
// benchmark's own that the page does not listen to.
// Run it with bench/ui.sh shell, which checks its outside tools and builds
// the bridge it gets in OLVANE_DEVBRIDGE.
import { open } from "node:fs/promises";
import { join } from "node:path";

import { makeFixture, openBrowser, startBridge } from "../tests/e2e/harness.mjs";
import { inputEvent, mainThreadWork } from "./page_trace.mjs";

const kEntries = 10_000;
const kPins = 30;
const kRecent = 24;
const kKeystrokes = 60;
const kSwitches = 20;
const kFrameMs = 1000 / 60;
const kTimeoutMs = 60_000;

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};

async function makeDrive() {
  const fixture = await makeFixture({ "Descargas/": "" }, { privateHome: true });
  const batch = [];
  for (let i = 0; i < kEntries; i += 1) {
    batch.push(open(join(fixture.root, `archivo-${String(i).padStart(5, "0")}.txt`), "w").then((file) => file.close()));
    if (batch.length === 2000) await Promise.all(batch.splice(0));
  }
  await Promise.all(batch);
  return fixture;
}

function savedHome() {
  const now = Date.now();
  const entry = (name, path, isDir, when) => ({
    name,
    path,
    is_dir: isDir,
    is_symlink: false,
    is_hidden: false,
    is_system: false,
    is_readonly: false,
    size: 4096,
    modified_ms: when,
    created_ms: 0,
    extension: isDir ? "" : "txt",
    category: isDir ? "folder" : "document",
  });
  const pins = Array.from({ length: kPins }, (_, i) => ({
    id: `hpin-${i}`,
    name: `Proyecto ${i} año`,
    path: `T:\\proyectos\\Proyecto ${i} año`,
    is_dir: true,
    extension: "",
    category: "folder",
    pinned_at: now - i * 60_000,
  }));
  const recents = Array.from({ length: kRecent }, (_, i) => ({
    entry: entry(`informe ${i}.txt`, `T:\\informes\\informe ${i}.txt`, false, now - i * 3_600_000),
    parent_dir: "T:\\informes",
    folder_label: "informes",
    activity_ms: now - i * 3_600_000,
    source: "olvane-recent",
  }));
  return { homePinnedEntries: pins, recentUsedItems: recents };
}

// In the page: the time from a key press to the paint that follows the next
// animation frame after the typed text reached the field (the key's input
// event may come in a later task than its keydown, past a frame).
function installPaintClock() {
  window.__paints = [];
  let started = null;
  window.addEventListener("keydown", (event) => (started = event.timeStamp), true);
  window.addEventListener(
    "input",
    () => {
      const from = started;
      if (from === null) return;
      started = null;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__paints.push(performance.now() - from);
        channel.port2.postMessage(null);
      });
    },
    true,
  );
}

const fixture = await makeDrive();
const bridge = await startBridge([], fixture.drives);
const browser = await openBrowser();
try {
  const { page } = browser;
  await page.setViewportSize({ width: 1220, height: 760 });
  await page.addInitScript((prefs) => {
    if (!localStorage.getItem("olvane_prefs_v1")) localStorage.setItem("olvane_prefs_v1", JSON.stringify(prefs));
  }, savedHome());
  await page.goto(bridge.url);
  await page.getByTestId("home-left").waitFor({ timeout: kTimeoutMs });
  await page.reload();
  await page.locator("[data-pin]").first().waitFor({ timeout: kTimeoutMs });
  const loadMs = await page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now())))),
  );
  const downloads = await page.locator("[data-download]").count();
  await page.evaluate(installPaintClock);

  const field = page.getByTestId("toolbar-left").getByRole("textbox");
  await field.click();
  // "ano" finds "año" through the folded words. Every 20 characters the text
  // is selected and deleted, and that Backspace, which brings every card
  // back, is timed as one of the keystrokes.
  const text = "informe proyecto ano";
  const typeKeys = async () => {
    for (let i = 0; i < kKeystrokes; i += 1) {
      if (i > 0 && i % text.length === 0) {
        await page.keyboard.press("Control+a");
        await page.keyboard.press("Backspace");
      } else {
        const key = text[i % text.length];
        await page.keyboard.press(key === " " ? "Space" : key);
      }
      await page.waitForFunction((n) => window.__paints.length >= n, i + 1);
    }
  };
  await typeKeys();
  const keystrokes = await page.evaluate(() => window.__paints.splice(0));
  // The same keys again under a trace, for the page's own work per keystroke.
  await field.fill("");
  await page.evaluate(() => window.__paints.splice(0));
  const keyWork = await mainThreadWork(browser.context, page, typeKeys, inputEvent);
  await field.fill("");

  await page.evaluate(() => {
    const own = document.createElement("input");
    own.id = "bench-minimal-field";
    own.style.cssText = "position:fixed;right:8px;bottom:8px;z-index:99999";
    document.body.append(own);
  });
  await page.locator("#bench-minimal-field").click();
  await page.evaluate(() => window.__paints.splice(0));
  await typeKeys();
  const unheard = await page.evaluate(() => window.__paints.splice(0));
  await page.evaluate(() => document.getElementById("bench-minimal-field").remove());

  // Drive switches: home and back by the sidebar, each click to the first painted row.
  const drive = page.getByTestId("drive-T:").locator(".nav-item");
  const home = page.getByTestId("sidebar").getByText("Inicio", { exact: true });
  const firstRow = '[data-testid="entries-left"] [data-path="T:\\\\archivo-00000.txt"]';
  const switches = [];
  for (let i = 0; i < kSwitches; i += 1) {
    await home.click();
    await page.locator("[data-pin]").first().waitFor({ timeout: kTimeoutMs });
    const box = await drive.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const started = await page.evaluate(() => performance.now());
    await page.mouse.down();
    await page.mouse.up();
    const painted = await page.evaluate(
      (selector) =>
        new Promise((resolve) => {
          const check = () => {
            if (document.querySelector(selector)) requestAnimationFrame(() => setTimeout(() => resolve(performance.now())));
            else requestAnimationFrame(check);
          };
          check();
        }),
      firstRow,
    );
    switches.push(painted - started);
  }

  const keyP95 = percentile(keystrokes, 95);
  console.log(`pins=${kPins} recent=${kRecent} downloads_shown=${downloads} drive_entries=${kEntries}`);
  console.log("reference=one 60 Hz frame (16.7 ms)");
  console.log(`page_load_to_home_painted_ms=${loadMs.toFixed(1)}`);
  console.log(`home_filter_keystroke_p50_ms=${percentile(keystrokes, 50).toFixed(1)}`);
  console.log(`home_filter_keystroke_p95_ms=${keyP95.toFixed(1)}`);
  console.log(`home_filter_keystroke_work_p50_ms=${percentile(keyWork, 50).toFixed(2)} (main thread, traced)`);
  console.log(`home_filter_keystroke_work_p95_ms=${percentile(keyWork, 95).toFixed(2)}`);
  console.log(
    `unheard_keystroke_p50_ms=${percentile(unheard, 50).toFixed(1)} p95=${percentile(unheard, 95).toFixed(1)} (the same keys in a field the page does not listen to)`,
  );
  console.log(`drive_switch_p50_ms=${percentile(switches, 50).toFixed(1)}`);
  console.log(`drive_switch_p95_ms=${percentile(switches, 95).toFixed(1)}`);
  console.log(`drive_switch_p95_frames=${(percentile(switches, 95) / kFrameMs).toFixed(2)}`);
  console.log(`goal: keystroke p95 <= one frame: ${keyP95 <= kFrameMs ? "met" : "MISSED"}`);
  console.log(`ratio=${(keyP95 / kFrameMs).toFixed(2)}`);
} finally {
  await browser.close();
  await bridge.stop();
  await fixture.remove();
}
