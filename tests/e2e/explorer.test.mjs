// The explorer over a fixture tree mapped to drive T:, as a user drives it.
import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { makeFixture, openBrowser, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;

function row(page, path) {
  return page.locator(`[data-path="${path.replace(/\\/g, "\\\\")}"]`);
}

async function paneText(page, testId) {
  const element = page.getByTestId(testId);
  await element.waitFor({ timeout: kTimeoutMs });
  return element.textContent();
}

async function waitForPanePath(page, path) {
  await page.waitForFunction(
    (expected) => document.querySelector('[data-testid="pane-path-left"]')?.textContent === expected,
    path,
    { timeout: kTimeoutMs },
  );
}

describe("explorer over a fixture drive", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  before(async () => {
    fixture = await makeFixture({
      "docs/nota.txt": "hola",
      "docs/Informe.pdf": "%PDF-1.4",
      "docs/interior/dentro.md": "# dentro",
      "vacia/": "",
    });
    bridge = await startBridge(["/select,T:\\docs\\NOTA.txt"], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.goto(bridge.url);
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("the start-up path opens in the left pane with its entry selected", async () => {
    await waitForPanePath(page, "T:\\docs");
    const selected = row(page, "T:\\docs\\nota.txt");
    await selected.waitFor({ timeout: kTimeoutMs });
    assert.equal(await selected.getAttribute("data-selected"), "true");
    assert.equal(await row(page, "T:\\docs\\Informe.pdf").getAttribute("data-selected"), null);
    // Folders first, then files by name.
    const order = await page.locator('[data-testid="entries-left"] [data-path]').evaluateAll((rows) =>
      rows.map((r) => r.getAttribute("data-path")),
    );
    assert.deepEqual(order, ["T:\\docs\\interior", "T:\\docs\\Informe.pdf", "T:\\docs\\nota.txt"]);
  });

  test("opening a folder lists it", async () => {
    await row(page, "T:\\docs\\interior").dblclick();
    await waitForPanePath(page, "T:\\docs\\interior");
    await row(page, "T:\\docs\\interior\\dentro.md").waitFor({ timeout: kTimeoutMs });
    assert.match(await paneText(page, "pane-footer-left"), /0 carpetas · 1 archivo(?!s)/);
  });

  test("a file created on disk appears without a click", async () => {
    await waitForPanePath(page, "T:\\docs\\interior");
    await writeFile(join(fixture.root, "docs", "interior", "nuevo.txt"), "nuevo");
    await row(page, "T:\\docs\\interior\\nuevo.txt").waitFor({ timeout: kTimeoutMs });
  });

  test("preferences survive a reload", async () => {
    // Let the page's own pending save (300 ms after its last change) land first.
    await page.waitForTimeout(1000);
    await page.evaluate(() => {
      const saved = JSON.parse(localStorage.getItem("olvane_prefs_v1") ?? "{}");
      localStorage.setItem("olvane_prefs_v1", JSON.stringify({ ...saved, dark: false, sidebarOpen: false }));
    });
    await page.reload();
    await page.getByTestId("pane-path-left").waitFor({ timeout: kTimeoutMs });
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), false);
    assert.equal(await page.getByTestId("sidebar").count(), 0);
    // The start-up path was handed out once: the reload opens the home page.
    await waitForPanePath(page, "olvane://home");
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("olvane_prefs_v1")));
    assert.equal(stored.dark, false);
    assert.ok(stored.recentPaths.includes("T:\\docs\\interior"), JSON.stringify(stored.recentPaths));
  });
});
