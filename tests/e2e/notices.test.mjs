// What the window tells and offers stays whole and in sight: menu labels, the
// instant search's filters and index line uncut, placeholders within their fields,
// toasts above dialogs and clear of the selection bar, a row reached by the
// keyboard clear of the bar, the error view inside its pane; nothing offers a
// new folder where none can be made, and a recent file deleted by another
// program leaves the home page at its refresh.
import assert from "node:assert/strict";
import { mkdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";

import { eventually, makeFixture, openBrowser, openFolder, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

const row = (page, path) => page.locator(`[data-testid="pane-left"] [data-path="${path.replace(/\\/g, "\\\\")}"]`);

// The texts inside `selector` that their boxes cut, and whether the box runs out of the window.
async function cutTexts(page, selector) {
  return page.evaluate((within) => {
    const root = document.querySelector(within);
    const box = root.getBoundingClientRect();
    const cut = [...root.querySelectorAll("span, button")]
      .filter((element) => element.children.length === 0 && element.textContent.trim() !== "")
      .filter((element) => element.scrollWidth > element.clientWidth + 0.5)
      .map((element) => element.textContent);
    return { cut, inside: box.left >= 0 && box.right <= innerWidth + 0.5 };
  }, selector);
}

// The fields `selector` finds whose placeholder, drawn in the field's font, is
// wider than the room inside the field's padding.
async function cutPlaceholders(page, selector = 'input[aria-label="Filtro"]') {
  return page.evaluate((fields) => {
    const context = document.createElement("canvas").getContext("2d");
    return [...document.querySelectorAll(fields)]
      .map((field) => {
        const style = getComputedStyle(field);
        context.font = style.font;
        const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return { field, needs: context.measureText(field.placeholder).width, room };
      })
      .filter(({ needs, room }) => needs > room + 0.5)
      .map(({ field, needs, room }) => `${field.placeholder} needs ${Math.ceil(needs)} px in ${room} px`);
  }, selector);
}

// What inside `selector` is drawn past its left or right edge.
async function outsideOf(page, selector) {
  return page.evaluate((within) => {
    const root = document.querySelector(within);
    const box = root.getBoundingClientRect();
    return [...root.querySelectorAll("*")]
      .filter((element) => {
        const r = element.getBoundingClientRect();
        return r.width > 0 && (r.right > box.right + 0.5 || r.left < box.left - 0.5);
      })
      .map((element) => element.title || element.getAttribute("aria-label") || element.textContent || element.tagName);
  }, selector);
}

async function rect(page, testId) {
  return page.getByTestId(testId).evaluate((element) => {
    const r = element.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
  });
}

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

async function paletteIds(page) {
  await page.keyboard.press("Control+k");
  const palette = page.getByTestId("command-palette");
  await palette.locator("input:focus").waitFor({ timeout: kTimeoutMs });
  const ids = await palette.getByTestId("palette-item").evaluateAll((items) => items.map((item) => item.dataset.id));
  await page.keyboard.press("Escape");
  await palette.waitFor({ state: "detached", timeout: kTimeoutMs });
  return ids;
}

describe("notices, menus and offers in sight", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  before(async () => {
    const files = { "docs/nota.txt": "nota", "docs/borrar.txt": "pronto se va" };
    for (let i = 0; i < 120; ++i) files[`lista/f${String(i).padStart(3, "0")}.txt`] = "";
    fixture = await makeFixture(files, { privateHome: true });
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
  });

  // Each test starts from a freshly loaded page, whatever the last one left open.
  beforeEach(async () => {
    await page.goto(bridge.url);
    await page.getByTestId("pane-path-left").waitFor({ state: "attached", timeout: kTimeoutMs });
  });

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("the context menu and the more-options menu show every label whole, inside the window", async () => {
    await openFolder(page, "T:\\docs");
    for (const x of [300, 1200]) {
      const target = row(page, "T:\\docs\\nota.txt");
      const box = await target.boundingBox();
      await target.click({ button: "right", position: { x: Math.min(x - box.x, box.width - 2), y: box.height / 2 } });
      await page.getByTestId("context-menu").waitFor({ timeout: kTimeoutMs });
      if (x === 300) await page.screenshot({ path: join(kArtifacts, "notices-context-menu.png") });
      assert.deepEqual(await cutTexts(page, '[data-testid="context-menu"]'), { cut: [], inside: true }, `menu opened at x ${x}`);
      await page.keyboard.press("Escape");
      await page.getByTestId("context-menu").waitFor({ state: "detached", timeout: kTimeoutMs });
    }
    await page.getByRole("button", { name: "Más opciones" }).click();
    await page.getByTestId("more-menu").waitFor({ timeout: kTimeoutMs });
    await page.screenshot({ path: join(kArtifacts, "notices-more-menu.png") });
    assert.deepEqual(await cutTexts(page, '[data-testid="more-menu"]'), { cut: [], inside: true });
    await page.keyboard.press("Escape");
    await page.getByTestId("more-menu").waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("the filter's placeholder is not cut", async () => {
    await openFolder(page, "T:\\docs");
    for (const [width, height, split] of [
      [1220, 760, false],
      [1220, 760, true],
      [900, 600, true],
      [620, 420, false],
    ]) {
      await page.setViewportSize({ width, height });
      const shown = (await page.getByTestId("pane-right").count()) > 0;
      if (shown !== split) await page.keyboard.press("F3");
      await page.getByTestId("pane-right").waitFor({ state: split ? "visible" : "detached", timeout: kTimeoutMs });
      let cut = await cutPlaceholders(page);
      for (let tries = 0; cut.length > 0 && tries < 40; ++tries) {
        await page.waitForTimeout(50);
        cut = await cutPlaceholders(page);
      }
      assert.deepEqual(cut, [], `${width}×${height}${split ? " split" : ""}`);
    }
    await page.setViewportSize({ width: 1220, height: 760 });
  });

  test("the instant search draws its filters, the extension's placeholder and the index line whole", async () => {
    const now = Date.now();
    const statuses = [
      { engine: "memory-index", indexed_count: 8, last_indexed_ms: now - 3 * 60_000 },
      { engine: "memory-index", indexed_count: 1_234_567, last_indexed_ms: now - 59 * 60_000 },
      { engine: "ntfs-mft", indexed_count: 2_000_000, last_indexed_ms: now - 30 * 86_400_000 },
    ].map((status) => ({ indexing: false, roots: ["T:\\"], mft_available: false, from_cache: true, ...status }));
    for (const [width, height] of [
      [1220, 760],
      [1380, 860],
      [620, 420],
    ]) {
      await page.setViewportSize({ width, height });
      await page.keyboard.press("Control+Shift+f");
      await page.getByTestId("search-index-line").getByRole("button", { name: "T:" }).waitFor({ timeout: kTimeoutMs });
      for (const status of statuses) {
        const what = `${width}×${height}, ${status.indexed_count} indexed`;
        // The bridge's own index may report in between: the status is sent
        // again until the line shows it.
        await eventually(async () => {
          const shown = await page.getByTestId("search-index-line").locator("span[title]").textContent();
          if (shown.split(" indexados")[0].replace(/\D/g, "") === String(status.indexed_count) && shown.includes("Caché")) return true;
          await bridge.emit("index-status", status);
          return false;
        }, `${what}: the index line shows the status`);
        if (width === 1220 && status.indexed_count === 8) await page.screenshot({ path: join(kArtifacts, "notices-instant-search.png") });
        assert.deepEqual(await cutTexts(page, '[data-testid="search-filters"]'), { cut: [], inside: true }, what);
        assert.deepEqual(await outsideOf(page, '[data-testid="search-filters"]'), [], what);
        assert.deepEqual(await cutPlaceholders(page, '[data-testid="instant-search"] input[aria-label="Extensión"]'), [], what);
      }
      await page.keyboard.press("Escape");
      await page.getByTestId("instant-search").waitFor({ state: "detached", timeout: kTimeoutMs });
    }
    await page.setViewportSize({ width: 1220, height: 760 });
  });

  test("a row reached by the keyboard stops above the selection bar", async () => {
    await openFolder(page, "T:\\lista");
    await row(page, "T:\\lista\\f000.txt").click();
    await page.getByTestId("selection-bar").waitFor({ timeout: kTimeoutMs });
    for (let i = 0; i < 119; ++i) await page.keyboard.press("ArrowDown");
    const last = row(page, "T:\\lista\\f119.txt");
    await page.waitForFunction(
      () => document.querySelector('[data-path$="f119.txt"]')?.getAttribute("data-sel") === "1",
      null,
      { timeout: kTimeoutMs },
    );
    await page.waitForTimeout(200);
    const bar = await rect(page, "selection-bar");
    const reached = await last.evaluate((element) => element.getBoundingClientRect().bottom);
    assert.ok(reached <= bar.top, `the last row ends at ${reached}, the bar starts at ${bar.top}`);
  });

  test("a toast shows above the dialog that raised it and clear of the selection bar", async () => {
    await openFolder(page, "T:\\docs");
    await row(page, "T:\\docs\\nota.txt").click();
    await page.getByTestId("selection-bar").waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Control+Shift+n");
    const dialog = page.getByTestId("name-dialog");
    await dialog.waitFor({ timeout: kTimeoutMs });
    await dialog.getByRole("textbox").fill("nota.txt");
    await dialog.getByRole("textbox").press("Enter");
    const toast = page.locator('[data-testid="toast"][data-tone="error"]').first();
    await toast.waitFor({ timeout: kTimeoutMs });
    const onTop = await toast.evaluate((element) => {
      const r = element.getBoundingClientRect();
      return element.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));
    });
    await page.screenshot({ path: join(kArtifacts, "notices-toast-over-dialog.png") });
    assert.ok(onTop, "the dialog's backdrop lies over the toast");
    const box = await toast.evaluate((element) => {
      const r = element.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
    });
    assert.ok(!overlaps(box, await rect(page, "selection-bar")), "the toast covers the selection bar");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("a folder that cannot be opened shows its error inside its pane, with no selection left", async () => {
    await openFolder(page, "T:\\docs");
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").waitFor({ timeout: kTimeoutMs });
    await row(page, "T:\\docs\\nota.txt").click();
    await page.getByTestId("selection-bar").waitFor({ timeout: kTimeoutMs });
    const missing = `T:\\${"Carpeta_que_no_existe_".repeat(8)}fin`;
    await page.getByTestId("address-left").click();
    await page.getByRole("textbox", { name: "Ruta" }).fill(missing);
    await page.getByRole("textbox", { name: "Ruta" }).press("Enter");
    await page.getByTestId("pane-error-left").waitFor({ timeout: kTimeoutMs });
    const fits = await page.getByTestId("pane-left").evaluate((pane) => {
      const own = pane.getBoundingClientRect();
      return [...pane.querySelectorAll('[data-testid="pane-error-left"] *')].every(
        (element) => element.getBoundingClientRect().right <= own.right + 0.5,
      );
    });
    await page.screenshot({ path: join(kArtifacts, "notices-error-view.png") });
    assert.ok(fits, "the error runs out of its pane");
    assert.equal(await page.getByTestId("selection-bar").count(), 0);
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("neither a tag view nor the home page offers a new folder", async () => {
    await openFolder(page, "T:\\docs");
    await row(page, "T:\\docs\\nota.txt").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Urgente" }).click();
    await page.getByTestId("context-menu").waitFor({ state: "detached", timeout: kTimeoutMs });
    for (const place of ["tag://red", "olvane://home"]) {
      if (place === "tag://red") await openFolder(page, place);
      else await page.getByTestId("sidebar").getByText("Inicio", { exact: true }).click();
      await page.waitForFunction((path) => document.querySelector('[data-testid="pane-path-left"]')?.textContent === path, place);
      if (place === "tag://red") {
        await row(page, "T:\\docs\\nota.txt").waitFor({ timeout: kTimeoutMs });
        await page.getByTestId("entries-left").click({ button: "right", position: { x: 20, y: 200 } });
        const menu = page.getByTestId("context-menu");
        await menu.waitFor({ timeout: kTimeoutMs });
        assert.equal(await menu.getByRole("menuitem", { name: "Nueva carpeta" }).count(), 0, "the tag view's menu");
        await page.keyboard.press("Escape");
        await menu.waitFor({ state: "detached", timeout: kTimeoutMs });
      }
      assert.equal(await page.getByTitle("Nueva carpeta (Ctrl+Shift+N)").count(), 0, `${place}: the toolbar's button`);
      assert.ok(!(await paletteIds(page)).includes("new-folder"), `${place}: the palette`);
      await page.keyboard.press("Control+Shift+n");
      await page.waitForTimeout(300);
      assert.equal(await page.getByTestId("name-dialog").count(), 0, `${place}: Ctrl+Shift+N`);
    }
  });

  test("a recent file deleted by another program leaves the home page at its refresh", async () => {
    await openFolder(page, "T:\\docs");
    await row(page, "T:\\docs\\borrar.txt").click();
    await page.keyboard.press("Space");
    const look = page.getByTestId("quicklook");
    await look.waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Escape");
    await look.waitFor({ state: "detached", timeout: kTimeoutMs });
    await openFolder(page, "olvane://home");
    const recent = page.getByTestId("home-recent").locator('[title="T:\\\\docs\\\\borrar.txt"]');
    await recent.first().waitFor({ timeout: kTimeoutMs });
    await rm(join(fixture.root, "docs", "borrar.txt"));
    await page.getByRole("button", { name: "Actualizar descargas y recientes" }).click();
    await recent.first().waitFor({ state: "detached", timeout: kTimeoutMs });
  });
});
