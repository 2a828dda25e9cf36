// The user's place survives what the user did not ask to lose: a refresh of
// the shown folder keeps the scroll and the selection, Ctrl+L gives a path
// field on the home page too, one click in the inactive pane selects the row
// under the pointer and a double-click there opens the entry under it, and the
// folded crumbs' menu of a deep path stays inside a small window.
import assert from "node:assert/strict";
import { mkdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";

import {
  closeWhatIsLeftOpen,
  eventually,
  makeBigFolder,
  makeFixture,
  openBrowser,
  startBridge,
  waitForPath,
} from "./harness.mjs";

const kTimeoutMs = 15_000;
const kRowHeight = 28;
// Fifteen folders under the drive, each name wide enough to fold.
const kLevels = Array.from({ length: 15 }, (_, i) => `Carpeta nivel ${String(i + 1).padStart(2, "0")}`);
const kDeep = `T:\\${kLevels.join("\\")}`;
// Screenshots are kept for a person to look at, never inside the source tree.
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

const big = (i) => `T:\\grande\\f${String(i).padStart(6, "0")}.txt`;
const rowIn = (page, pane, path) =>
  page.locator(`[data-testid="pane-${pane}"] [data-path="${path.replace(/\\/g, "\\\\")}"]`);

describe("the user's place in a pane", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  const listCalls = async () => (await bridge.calls("list_directory")).length;
  const scrollTop = () => page.getByTestId("entries-left").evaluate((list) => list.scrollTop);
  const selectedRows = () =>
    page.locator('[data-testid="entries-left"] [data-selected="true"]').evaluateAll((rows) => rows.map((r) => r.dataset.path));
  // Goes to `path` through the left address bar.
  const goTo = async (path) => {
    await page.getByTestId("address-left").click({ position: { x: 5, y: 12 } });
    const field = page.getByRole("textbox", { name: "Ruta" });
    await field.fill(path);
    await field.press("Enter");
    await waitForPath(page, path);
  };

  before(async () => {
    fixture = await makeFixture(
      {
        "obra/a.txt": "a",
        "obra/b.txt": "b",
        "dos/aves/": "",
        "dos/Contratos/": "",
        "dos/fotos/": "",
        // Bytes no program on the machine claims: opening it only asks the desktop.
        "dos/acta.bin": Buffer.from([0, 1, 2, 3, 0xfe, 0xff]),
        [`${kLevels.join("/")}/nota.txt`]: "n",
      },
      { privateHome: true },
    );
    await makeBigFolder(join(fixture.root, "grande"), 10_000);
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge(["T:\\grande"], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await waitForPath(page, "T:\\grande");
    await rowIn(page, "left", big(0)).waitFor({ timeout: 30_000 });
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("a refresh of the shown folder keeps its scroll and selection; a navigation elsewhere resets them", async () => {
    await page.getByTestId("entries-left").evaluate((list, top) => (list.scrollTop = top), 4700 * kRowHeight);
    await rowIn(page, "left", big(4707)).click();
    await rowIn(page, "left", big(4705)).click({ modifiers: ["Control"] });
    const top = await scrollTop();
    assert.ok(top > 4600 * kRowHeight, `the list is at ${top}`);
    // Any loading state between the listings shows as the refresh icon's spin.
    await page.evaluate(() => {
      window.sawLoading = false;
      new MutationObserver(() => {
        if (document.querySelector('[data-loading="true"]')) window.sawLoading = true;
      }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ["data-loading"] });
    });

    // Another program adds a file before every row and removes a selected one; then the refresh button.
    const refreshButton = page.getByTestId("toolbar-left").getByTitle("Actualizar (F5)", { exact: true });
    const changes = [
      ["an outside file created", () => writeFile(join(fixture.root, "grande", "a-nuevo.txt"), ""), 10_001],
      ["an outside file deleted", () => rm(join(fixture.root, "grande", "f004707.txt")), 10_000],
      ["the refresh button", () => refreshButton.click(), 10_000],
    ];
    for (const [what, change, files] of changes) {
      const before = await listCalls();
      await change();
      await eventually(async () => (await listCalls()) > before, `${what}: the folder listed again`);
      const counted = new RegExp(`${String(files).replace(/(\d{3})$/, "\\.?$1")} archivos`);
      await eventually(async () => counted.test(await page.getByTestId("pane-footer-left").textContent()), `${what}: the footer counts ${files}`);
      // The answer of the refresh button's listing lands a moment after its call.
      await page.waitForTimeout(500);
      assert.equal(await scrollTop(), top, `${what}: the list moved`);
      const kept = what === "an outside file created" ? [big(4705), big(4707)] : [big(4705)];
      assert.deepEqual(await selectedRows(), kept, `${what}: the selection`);
    }
    assert.equal(await page.evaluate(() => window.sawLoading), false, "a loading state showed between the listings");
    // The focus stayed on the same entry: Down goes to the row after it.
    await page.getByTestId("pane-left").focus();
    await page.keyboard.press("ArrowDown");
    assert.deepEqual(await selectedRows(), [big(4706)]);
    await page.screenshot({ path: join(kArtifacts, "place-after-outside-change.png") });

    await goTo("T:\\obra");
    await goTo("T:\\grande");
    await rowIn(page, "left", big(0)).waitFor({ timeout: kTimeoutMs });
    assert.equal(await scrollTop(), 0, "a navigation starts at the top");
    assert.deepEqual(await selectedRows(), [], "a navigation starts with no selection");
  });

  test("Ctrl+L on the home page takes a typed path and Enter opens it", async () => {
    await page.getByTestId("toolbar-left").getByTitle("Ir a página Inicio", { exact: true }).click();
    await waitForPath(page, "olvane://home");
    await page.getByTestId("pane-left").focus();
    await page.keyboard.press("Control+l");
    await page.keyboard.type("T:\\obra");
    await page.keyboard.press("Enter");
    await waitForPath(page, "T:\\obra");
  });

  test("one click on a row of the inactive pane makes the pane active and selects that row", async () => {
    await page.keyboard.press("F3");
    await rowIn(page, "right", "T:\\obra").waitFor({ timeout: kTimeoutMs });
    await rowIn(page, "left", "T:\\obra\\a.txt").click();
    const box = await rowIn(page, "right", "T:\\obra").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    // A person's press lasts a few frames.
    await page.waitForTimeout(150);
    await page.mouse.up();
    await page.waitForFunction(() => document.querySelector('[data-testid="pane-right"]').classList.contains("pane-active"), null, {
      timeout: kTimeoutMs,
    });
    assert.deepEqual(
      await page.locator('[data-testid="entries-right"] [data-selected="true"]').evaluateAll((rows) => rows.map((r) => r.dataset.path)),
      ["T:\\obra"],
    );
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("a double-click on the inactive pane opens the folder or file under the pointer and keeps the sort", async () => {
    const paneClass = (pane) => page.getByTestId(`pane-${pane}`).getAttribute("class");
    const paneTop = (pane, path) => rowIn(page, pane, path).evaluate((row) => row.getBoundingClientRect().top);
    const nameSort = () => page.locator('[data-testid="pane-right"] [data-sort="name"]').getAttribute("aria-sort");
    await goTo("T:\\dos");
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").waitFor({ timeout: kTimeoutMs });
    await page.getByTestId("address-right").click({ position: { x: 5, y: 12 } });
    const field = page.getByTestId("toolbar-right").getByRole("textbox", { name: "Ruta" });
    await field.fill("T:\\dos");
    await field.press("Enter");

    const sizes = [
      [1380, 860],
      [1220, 760],
      [620, 420],
    ];
    const targets = [
      { path: "T:\\dos\\Contratos", isFile: false },
      { path: "T:\\dos\\acta.bin", isFile: true },
    ];
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      for (const target of targets) {
        const what = `${width} × ${height}, ${target.path}`;
        await rowIn(page, "right", target.path).waitFor({ timeout: kTimeoutMs });
        // The toast of the last file opened (no program takes it) may cover the row.
        await page.getByTestId("toast").first().waitFor({ state: "detached", timeout: kTimeoutMs });
        await rowIn(page, "left", "T:\\dos\\aves").click();
        await eventually(async () => !(await paneClass("right")).includes("pane-active"), `${what}: the left pane is the active one`);
        const opensBefore = (await bridge.calls("open_entry")).length;
        const top = await paneTop("right", target.path);
        const box = await rowIn(page, "right", target.path).boundingBox();

        // A person's double-click: two presses about 200 ms apart.
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.waitForTimeout(60);
        await page.mouse.up();
        await page.waitForTimeout(140);
        const moved = (await paneTop("right", target.path)) - top;
        await page.mouse.down({ clickCount: 2 });
        await page.waitForTimeout(60);
        await page.mouse.up({ clickCount: 2 });

        // Whatever the double-click did, once it has had time to do it.
        const rightPath = () => page.getByTestId("pane-path-right").textContent();
        await eventually(
          async () => (await rightPath()) !== "T:\\dos" || (await bridge.calls("open_entry")).length > opensBefore,
          `${what}: the double-click did something`,
          3_000,
        ).catch(() => {});
        await page.waitForTimeout(300);
        const happened = {
          moved,
          rightPath: await rightPath(),
          opened: (await bridge.calls("open_entry")).slice(opensBefore).map((call) => call.args.path),
        };
        if (width === 1220 && !target.isFile) await page.screenshot({ path: join(kArtifacts, "place-split-double-click.png") });
        if (happened.rightPath !== "T:\\dos") {
          await page.keyboard.press("Alt+ArrowLeft");
          await page.waitForFunction(() => document.querySelector('[data-testid="pane-path-right"]').textContent === "T:\\dos", null, {
            timeout: kTimeoutMs,
          });
        }
        happened.sort = await nameSort();
        assert.deepEqual(
          happened,
          {
            moved: 0,
            rightPath: target.isFile ? "T:\\dos" : target.path,
            opened: target.isFile ? [target.path] : [],
            sort: "ascending",
          },
          what,
        );
        assert.equal(await page.getByTestId("pane-path-left").textContent(), "T:\\dos", `${what}: the left pane`);
      }
    }
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("the folded crumbs' menu of a deep path stays inside a 620 × 420 window and scrolls to its last folder", async () => {
    await goTo(kDeep);
    await page.setViewportSize({ width: 620, height: 420 });
    const folded = page.getByTestId("crumbs-folded-left");
    await folded.waitFor({ timeout: kTimeoutMs });
    await folded.click();
    const menu = page.getByTestId("crumbs-menu-left");
    await menu.getByRole("menuitem").first().waitFor({ timeout: kTimeoutMs });
    const items = await menu.getByRole("menuitem").allTextContents();
    assert.ok(items.length >= 10, `the menu holds ${items}`);
    await page.waitForTimeout(300); // the menu's pop-in
    const box = await menu.boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 420, `the menu spans ${box.y} to ${box.y + box.height}`);
    await page.screenshot({ path: join(kArtifacts, "place-crumbs-menu-620x420.png") });

    // The arrows reach the last folded folder and bring it into view.
    const depth = items[0] === "T:" ? items.length - 1 : items.length;
    assert.equal(items.at(-1), kLevels[depth - 1]);
    // The menu takes the focus a frame after it opens: the arrows go on until the last folder holds it.
    const onLast = () =>
      page.evaluate((name) => document.activeElement?.getAttribute("role") === "menuitem" && document.activeElement.textContent === name, items.at(-1));
    for (let step = 0; step < 3 * items.length && !(await onLast()); ++step) await page.keyboard.press("ArrowDown");
    assert.ok(await onLast(), "the arrows never reached the last folder");
    const lastBox = await menu.getByRole("menuitem").last().boundingBox();
    const shown = await menu.boundingBox();
    assert.ok(lastBox.y >= shown.y - 0.5 && lastBox.y + lastBox.height <= shown.y + shown.height + 0.5, "the last folder lies out of the menu's view");
    assert.ok(lastBox.y + lastBox.height <= 420, "the last folder lies below the window's edge");
    await page.keyboard.press("Enter");
    await waitForPath(page, `T:\\${kLevels.slice(0, depth).join("\\")}`);
    await page.setViewportSize({ width: 1220, height: 760 });
  });
});
