// How a pane lays itself out in the room it gets: the columns and the toolbar
// of two panes beside the inspector, breadcrumbs folded from the left, the
// list's scrollbar clear of the window's resize strip, rows drawn ahead of a
// fast wheel, and the grid's Down arrow stepping by the columns it draws.
import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";

import { closeWhatIsLeftOpen, makeBigFolder, makeFixture, openBrowser, startBridge, waitForPath } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kBigFolderSize = 10_000;
const kDeep = "T:\\Usuarios\\ana\\Documentos\\Proyectos 2025\\Informe anual";
// Screenshots are kept for a person to look at, never inside the source tree.
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

// What a pane draws: its header's columns, its first row's name and cells,
// its toolbar's overflow and its crumbs.
async function paneLayout(page, pane) {
  return page.evaluate((id) => {
    const root = document.querySelector(`[data-testid="pane-${id}"]`);
    const box = root.getBoundingClientRect();
    const header = [...root.querySelectorAll("[data-sort]")].map((button) => {
      const r = button.getBoundingClientRect();
      return { key: button.dataset.sort, left: r.left, right: r.right };
    });
    const row = root.querySelector('[data-testid^="entries-"] [data-path]');
    // The name cell: after the check box and the icon.
    const name = row?.children[2];
    // Every drawn box of the toolbar, down to the crumbs, the address bar and the filter field.
    const outside = [...root.querySelectorAll(`[data-testid="toolbar-${id}"] *`)]
      .filter((element) => element instanceof HTMLElement && !element.matches(".sr-only") && element.checkVisibility({ visibilityProperty: true }))
      .filter((element) => {
        const r = element.getBoundingClientRect();
        return r.width > 0 && (r.right > box.right + 0.5 || r.left < box.left - 0.5);
      })
      .map((element) => element.title || element.getAttribute("aria-label") || element.dataset.testid || element.textContent || element.tagName);
    const crumbs = [...root.querySelectorAll("[data-crumb]")].map((crumb) => ({
      label: crumb.textContent,
      shown: crumb.clientWidth,
      whole: crumb.scrollWidth <= crumb.clientWidth + 0.5,
    }));
    return {
      width: box.width,
      header,
      rowCells: row ? row.children.length : 0,
      nameWidth: name ? name.getBoundingClientRect().width : 0,
      outside,
      address: root.querySelector(`[data-testid="address-${id}"]`)?.getBoundingClientRect().width ?? 0,
      crumbs,
      folded: root.querySelector(`[data-testid="crumbs-folded-${id}"]`) !== null,
    };
  }, pane);
}

function assertReadable(layout, what) {
  assert.ok(layout.nameWidth >= 120, `${what}: the name gets ${layout.nameWidth} px`);
  for (let i = 1; i < layout.header.length; ++i) {
    assert.ok(layout.header[i - 1].right <= layout.header[i].left + 0.5, `${what}: header ${layout.header[i - 1].key} overlaps ${layout.header[i].key}`);
  }
  // The check box, icon, name and size, and one cell per secondary column in the header.
  assert.equal(layout.rowCells, layout.header.length + 2, `${what}: rows and header show the same columns`);
  assert.deepEqual(layout.outside, [], `${what}: toolbar items run out of the pane`);
  assert.ok(layout.address >= 120, `${what}: the address bar gets ${layout.address} px`);
}

// The drive and every shown folder whole; the current folder whole or, in a
// bar too narrow for it, cut after several letters, never to one.
function assertCrumbs(layout, drive, last, what) {
  assert.equal(layout.crumbs[0].label, drive, `${what}: the drive crumb`);
  assert.equal(layout.crumbs.at(-1).label, last, `${what}: the current folder's crumb`);
  for (const crumb of layout.crumbs.slice(0, -1)) assert.ok(crumb.whole, `${what}: crumb "${crumb.label}" is cut`);
  const current = layout.crumbs.at(-1);
  assert.ok(current.whole || current.shown >= 60, `${what}: the current folder shows ${current.shown} px`);
}

describe("pane layout by the room it gets", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  const press = async (key) => page.keyboard.press(key);
  // Edits the left address bar, pressed past its crumbs.
  const goTo = async (path) => {
    const box = page.getByTestId("address-left");
    // The toolbar follows a resized window a few frames later: the point to
    // press is taken once the bar has kept its width for two reads.
    let width = -1;
    for (let settled = (await box.boundingBox()).width; settled !== width; ) {
      width = settled;
      await page.waitForTimeout(100);
      settled = (await box.boundingBox()).width;
    }
    await box.click({ position: { x: width - 30, y: 12 } });
    const field = page.getByRole("textbox", { name: "Ruta" });
    await field.fill(path);
    await field.press("Enter");
    await waitForPath(page, path);
  };
  const shot = (name) => page.screenshot({ path: join(kArtifacts, `layout-${name}.png`) });

  before(async () => {
    fixture = await makeFixture(
      {
        "Usuarios/ana/Documentos/Proyectos 2025/Informe anual/Presupuesto detallado del segundo semestre.xlsx": "x",
        "Usuarios/ana/Documentos/Proyectos 2025/Informe anual/notas.txt": "y",
      },
      { privateHome: true },
    );
    await makeBigFolder(join(fixture.root, "grande"), kBigFolderSize);
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([kDeep], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await waitForPath(page, kDeep);
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  // Opens the second pane and sends it to the same folder as the first (it opens on the drive).
  async function openRightPaneOnDeep() {
    await press("F3");
    await page.getByTestId("pane-right").waitFor({ timeout: kTimeoutMs });
    await page.getByTestId("pane-right").dispatchEvent("click");
    await press("Control+l");
    const field = page.getByTestId("toolbar-right").getByRole("textbox", { name: "Ruta" });
    await field.fill(kDeep);
    await field.press("Enter");
    await page.locator(`[data-testid="pane-right"] [data-path$="notas.txt"]`).waitFor({ timeout: kTimeoutMs });
  }

  test("two panes beside the inspector keep their names, their address bars and their toolbars", async () => {
    await page.locator(`[data-testid="pane-left"] [data-path$="notas.txt"]`).click();
    await press("Alt+P");
    await page.getByTestId("inspector").waitFor({ timeout: kTimeoutMs });
    await openRightPaneOnDeep();
    await page.locator(`[data-testid="pane-left"] [data-path$="notas.txt"]`).click();
    await page.getByTestId("inspector").waitFor({ timeout: kTimeoutMs });

    for (const pane of ["left", "right"]) {
      const layout = await paneLayout(page, pane);
      assertReadable(layout, `${pane} pane ${Math.round(layout.width)} px wide`);
      assertCrumbs(layout, "T:", "Informe anual", `${pane} pane`);
      assert.ok(layout.folded, `${pane} pane: the middle crumbs fold into an ellipsis`);
    }
    await shot("split-inspector");

    // A wider window gives each pane room for "Modificado": the columns follow the pane, not the window.
    await page.setViewportSize({ width: 1900, height: 760 });
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="pane-left"] [data-sort]').length >= 3, null, {
      timeout: kTimeoutMs,
    });
    assertReadable(await paneLayout(page, "left"), "left pane in a 1900 px window");
    await page.setViewportSize({ width: 1220, height: 760 });

    await press("F3");
    await page.getByTestId("pane-right").waitFor({ state: "detached", timeout: kTimeoutMs });
    // The left pane draws the columns of its new width once it has measured it, a frame after the other pane goes.
    await page.locator('[data-testid="pane-left"] [data-sort="modified"]').waitFor({ timeout: kTimeoutMs });
    const single = await paneLayout(page, "left");
    assertReadable(single, "single pane beside the inspector");
    assertCrumbs(single, "T:", "Informe anual", "single pane beside the inspector");
    assert.ok(single.header.some((column) => column.key === "modified"), "a single pane has room for Modificado");
    await shot("single-inspector");
    await press("Alt+P");
    await page.getByTestId("inspector").waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("a 620 × 420 window folds the crumbs and keeps the current folder whole", async () => {
    await page.setViewportSize({ width: 620, height: 420 });
    await page.waitForFunction(() => document.querySelector('[data-testid^="crumbs-folded-left"]') !== null, null, {
      timeout: kTimeoutMs,
    });
    const layout = await paneLayout(page, "left");
    assertReadable(layout, "620 px window");
    assertCrumbs(layout, "T:", "Informe anual", "620 px window");
    await shot("620x420");
    await page.setViewportSize({ width: 1220, height: 760 });
  });

  test("a 620 × 420 split view keeps each toolbar inside its pane and the selection bar off the sidebar", async () => {
    await page.setViewportSize({ width: 620, height: 420 });
    await openRightPaneOnDeep();

    // Each pane in turn the active one, the other with its rows dimmed.
    for (const active of ["left", "right"]) {
      await page.locator(`[data-testid="pane-${active}"] [data-path$="notas.txt"]`).click();
      await page.getByTestId("selection-bar").waitFor({ timeout: kTimeoutMs });
      await page.waitForTimeout(300);
      for (const pane of ["left", "right"]) {
        const layout = await paneLayout(page, pane);
        const what = `${pane} pane ${Math.round(layout.width)} px wide, ${active} active`;
        assert.deepEqual(layout.outside, [], `${what}: toolbar items run out of the pane`);
        assert.equal(layout.crumbs.at(-1).label, "Informe anual", `${what}: the current folder's crumb`);
        assert.ok(layout.crumbs.at(-1).shown >= 56, `${what}: the current folder shows ${layout.crumbs.at(-1).shown} px`);
      }
      const boxes = await page.evaluate(() => {
        const box = (id) => document.querySelector(`[data-testid="${id}"]`).getBoundingClientRect().toJSON();
        return { bar: box("selection-bar"), sidebar: box("sidebar"), width: innerWidth };
      });
      assert.ok(boxes.bar.left >= boxes.sidebar.right, `the selection bar starts at ${boxes.bar.left}, over the sidebar ending at ${boxes.sidebar.right}`);
      assert.ok(boxes.bar.right <= boxes.width, `the selection bar ends at ${boxes.bar.right}, past the window`);
      if (active === "left") await shot("620x420-split");
    }
    // The home page's toolbar in the same room.
    await page.getByTestId("sidebar").getByText("Inicio", { exact: true }).click();
    await page.waitForFunction(() => document.querySelector('[data-testid="pane-path-right"]').textContent === "olvane://home", null, {
      timeout: kTimeoutMs,
    });
    assert.deepEqual((await paneLayout(page, "right")).outside, [], "home page: toolbar items run out of the pane");
    await press("F3");
    await page.getByTestId("pane-right").waitFor({ state: "detached", timeout: kTimeoutMs });
    await page.setViewportSize({ width: 1220, height: 760 });
  });

  test("the folded crumbs open as a menu that goes to the chosen folder", async () => {
    await page.setViewportSize({ width: 620, height: 420 });
    const folded = page.getByTestId("crumbs-folded-left");
    await folded.waitFor({ timeout: kTimeoutMs });
    const menu = page.getByTestId("crumbs-menu-left");
    await page.locator(`[data-testid="pane-left"] [data-path$="notas.txt"]`).click();
    // The click's own focus on the list settles before the crumb takes it.
    await page.getByTestId("selection-bar").waitFor({ timeout: kTimeoutMs });
    await folded.focus();
    const crumbFocused = () =>
      page.waitForFunction(() => document.activeElement?.dataset.testid === "crumbs-folded-left", null, {
        timeout: kTimeoutMs,
      });
    await crumbFocused();
    await press("Enter");
    await menu.waitFor({ timeout: kTimeoutMs });
    // The folded crumbs in the path's order, from the drive when it folded too, else from the first folder.
    const items = await menu.getByRole("menuitem").allTextContents();
    const steps = ["T:", "Usuarios", "ana", "Documentos", "Proyectos 2025"];
    const first = items[0] === "T:" ? 0 : 1;
    assert.ok(items.length >= 3, `the menu lists ${items}`);
    assert.deepEqual(items, steps.slice(first, first + items.length));
    await press("Escape");
    await menu.waitFor({ state: "detached", timeout: kTimeoutMs });
    // Space opens the menu too, and neither key reaches the list behind, whose notas.txt is selected.
    // The menu gives the focus back to its crumb once it is gone.
    await crumbFocused();
    await press(" ");
    await menu.waitFor({ timeout: kTimeoutMs });
    await press("Escape");
    await menu.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await page.getByTestId("quicklook").count(), 0, "Space opened the selected file's quick look");
    assert.equal(await page.getByTestId("toast").count(), 0, "Enter opened the selected file");

    await folded.click();
    await menu.waitFor({ timeout: kTimeoutMs });
    await page.getByTestId("pane-footer-left").click({ position: { x: 5, y: 5 } });
    await menu.waitFor({ state: "detached", timeout: kTimeoutMs });

    await folded.click();
    await menu.getByRole("menuitem", { name: "Documentos" }).click();
    await waitForPath(page, "T:\\Usuarios\\ana\\Documentos");
    assert.equal(await page.getByTestId("toolbar-left").getByRole("textbox", { name: "Ruta" }).count(), 0, "the address bar stays out of edit mode");
    await page.setViewportSize({ width: 1220, height: 760 });
    await goTo(kDeep);
  });

  test("the list's scrollbar lies clear of the right-edge resize strip", async () => {
    await goTo("T:\\grande");
    await page.locator('[data-testid="entries-left"] [data-path]').first().waitFor({ timeout: kTimeoutMs });
    const hit = await page.evaluate(() => {
      const list = document.querySelector('[data-testid="entries-left"]');
      const r = list.getBoundingClientRect();
      // The scrollbar is the band between the list's padding box and its border box.
      const x = r.left + list.clientLeft + list.clientWidth + (list.offsetWidth - list.clientWidth) / 2;
      const under = document.elementFromPoint(x, r.top + r.height / 2);
      return { scrollbar: list.offsetWidth - list.clientWidth, onList: under === list, resize: under?.dataset.resize ?? null };
    });
    assert.ok(hit.scrollbar > 0, "the list shows a scrollbar");
    assert.deepEqual({ onList: hit.onList, resize: hit.resize }, { onList: true, resize: null });
  });

  test("rows are drawn a view's height beyond both sides of the view", async () => {
    const span = await page.evaluate(async () => {
      const list = document.querySelector('[data-testid="entries-left"]');
      list.scrollTop = list.scrollHeight / 2;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const tops = [...list.querySelectorAll("[data-path]")].map((row) => row.offsetTop);
      return { first: Math.min(...tops), last: Math.max(...tops) + 28, top: list.scrollTop, height: list.clientHeight };
    });
    assert.ok(span.first <= span.top - span.height, `rows start at ${span.first}, the view at ${span.top}`);
    assert.ok(span.last >= span.top + 2 * span.height, `rows end at ${span.last}, the view at ${span.top + span.height}`);
  });

  test("the grid's Down arrow steps by the columns the grid draws, scrollbar included", async () => {
    await page.getByTitle("Vista Cuadrícula con Miniaturas", { exact: true }).click();
    await page.evaluate(() => (document.querySelector('[data-testid="entries-left"]').scrollTop = 0));
    // Narrow the window until the list's content is 3 px short of room for a
    // 4th column: the step must count 3 columns, as the rows do.
    const content = () =>
      page.evaluate(() => {
        const list = document.querySelector('[data-testid="entries-left"]');
        return list.clientWidth - 10.5;
      });
    const wanted = 20 + 4 * 160 - 3;
    await page.setViewportSize({ width: Math.round(1220 - ((await content()) - wanted)), height: 760 });
    await page.waitForFunction((w) => Math.abs(document.querySelector('[data-testid="entries-left"]').clientWidth - 10.5 - w) < 1, wanted, {
      timeout: kTimeoutMs,
    });
    // The list's width above is the browser's at once; the grid lays out its columns from it once it has measured it.
    await page.waitForFunction(
      () => document.querySelector('[data-testid="entries-left"] [role="row"]')?.querySelectorAll("[data-path]").length === 3,
      null,
      { timeout: kTimeoutMs },
    );
    const firstRow = page.locator('[data-testid="entries-left"] [role="row"]').first();
    const columns = await firstRow.locator("[data-path]").count();
    assert.equal(columns, 3);
    await firstRow.locator("[data-path]").first().click();
    await press("ArrowDown");
    const selected = await page.locator('[data-testid="entries-left"] [data-sel="1"]').getAttribute("data-path");
    assert.equal(selected, `T:\\grande\\f${String(columns).padStart(6, "0")}.txt`);
  });
});
