// Reaching files and actions without the toolbars, over an index of drive T::
// the instant search, the command palette and the right-click menus.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";

import { closeWhatIsLeftOpen, eventually, exists, makeFixture, openBrowser, startBridge } from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

const escaped = (path) => path.replace(/\\/g, "\\\\");
const row = (page, pane, path) => page.locator(`[data-testid="pane-${pane}"] [data-path="${escaped(path)}"]`);

async function waitForPath(page, pane, path) {
  await page.waitForFunction(
    ([id, expected]) => document.querySelector(`[data-testid="pane-path-${id}"]`)?.textContent === expected,
    [pane, path],
    { timeout: kTimeoutMs },
  );
}

// The file opener of the private home: copies what it opens beside the drive.
async function installOpener(home, copyTo) {
  const applications = join(home, ".local", "share", "applications");
  await mkdir(applications, { recursive: true });
  await mkdir(join(home, ".config"), { recursive: true });
  await writeFile(
    join(applications, "olvane-test-open.desktop"),
    `[Desktop Entry]\nType=Application\nName=Prueba\nExec=cp %f ${copyTo}\nMimeType=text/plain;\n`,
  );
  await writeFile(join(home, ".config", "mimeapps.list"), "[Default Applications]\ntext/plain=olvane-test-open.desktop\n");
}

describe("search, palette and context menus over an indexed drive", () => {
  let fixture;
  let bridge;
  let browser;
  let page;
  let opened;

  const shot = (name) => page.screenshot({ path: join(kArtifacts, `search-${name}.png`) });
  const searchField = () => page.getByRole("textbox", { name: "Búsqueda instantánea" });
  const hits = () => page.getByTestId("search-hit").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-path")));

  async function openSearch() {
    await page.keyboard.press("Control+Shift+F");
    await page.getByTestId("instant-search").waitFor({ timeout: kTimeoutMs });
    await eventually(async () => (await searchField().evaluate((field) => document.activeElement === field)), "search field focused");
  }

  // Waits for exactly these hits, in any order.
  async function searchFor(text, expected) {
    await searchField().fill(text);
    const wanted = JSON.stringify([...expected].sort());
    await eventually(async () => JSON.stringify((await hits()).sort()) === wanted, `hits for ${text}: ${expected}`);
  }

  async function openFolder(path) {
    await page.getByTestId("address-left").click();
    const address = page.getByRole("textbox", { name: "Ruta" });
    await address.fill(path);
    await address.press("Enter");
    await waitForPath(page, "left", path);
  }

  before(async () => {
    fixture = await makeFixture(
      {
        "obra/Informe Anual Canción.txt": "contenido del informe",
        "obra/informe viejo.pdf": "%PDF-1.4",
        "obra/notas.txt": "hola",
        "obra/Planos/plano-1.dwg": "dwg",
        "obra/Planos/plano-2.dwg": "dwg",
        "obra/planos.txt": "lista",
        "comprimir/uno.txt": "uno",
        "comprimir/dos.txt": "dos dos",
        "pegado/ya.txt": "ya estaba",
        // A folder longer than the list's height, the hit at its end.
        ...Object.fromEntries(Array.from({ length: 120 }, (_, n) => [`largo/f${String(n).padStart(3, "0")}.txt`, "f"])),
        "largo/zz-destino.txt": "destino",
      },
      { privateHome: true },
    );
    opened = join(fixture.root, "abierto.txt");
    await installOpener(fixture.home, opened);
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge(["T:\\obra"], fixture.drives);
    await bridge.invoke("start_search_index", { roots: ["T:\\"], preferMft: false });
    await eventually(async () => {
      const status = await bridge.invoke("get_index_status", {});
      return !status.indexing && status.indexed_count > 0;
    }, "the index of T: is built");
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await waitForPath(page, "left", "T:\\obra");
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("a two-word accented query finds the file, marks the words, and Enter opens it", async () => {
    await openSearch();
    await searchFor("cancion informe", ["T:\\obra\\Informe Anual Canción.txt"]);
    const marks = await page.getByTestId("search-hit").locator("mark").allTextContents();
    assert.deepEqual(marks, ["Informe", "Canción"]);
    assert.equal(await page.getByTestId("search-status").textContent(), "Mostrando 1 de 1 coincidencias");
    assert.match(await page.getByTestId("search-index-line").textContent(), /\d+ indexados \(RAM/);
    await shot("instant-search");
    // The rows keep the marks of the words they were found for until the
    // answer to the longer text comes.
    const marksWhileWaiting = await searchField().evaluate(async (field) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "cancion informe anual");
      field.dispatchEvent(new Event("input", { bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve, 0));
      return [...document.querySelectorAll('[data-testid="search-hit"] mark')].map((mark) => mark.textContent);
    });
    assert.deepEqual(marksWhileWaiting, ["Informe", "Canción"]);
    await eventually(
      async () => (await page.getByTestId("search-hit").locator("mark").allTextContents()).join() === "Informe,Anual,Canción",
      "the answer to the longer text marks its three words",
    );
    await searchField().press("Enter");
    await page.getByTestId("instant-search").waitFor({ state: "detached", timeout: kTimeoutMs });
    await eventually(() => exists(opened), "the file was handed to its program");
    assert.equal(await readFile(opened, "utf8"), "contenido del informe");
  });

  test("arrows move the highlight and Ctrl+Enter shows a file selected in its folder", async () => {
    await openSearch();
    await searchFor("plano dwg", ["T:\\obra\\Planos\\plano-1.dwg", "T:\\obra\\Planos\\plano-2.dwg"]);
    const highlighted = () => page.locator('[data-testid="search-hit"][aria-selected="true"]').getAttribute("data-path");
    const [first, last] = await hits();
    assert.equal(await highlighted(), first);
    await searchField().press("ArrowDown");
    await searchField().press("ArrowDown");
    assert.equal(await highlighted(), last, "the highlight stops at the last row");
    await searchField().press("Control+Enter");
    await waitForPath(page, "left", "T:\\obra\\Planos");
    await eventually(
      async () => (await row(page, "left", last).getAttribute("data-selected")) === "true",
      "the file is selected in its folder",
    );
  });

  test("Ctrl+Enter scrolls the selected file into view in a long folder", async () => {
    const target = "T:\\largo\\zz-destino.txt";
    await openSearch();
    await searchFor("zz-destino", [target]);
    await searchField().press("Control+Enter");
    await waitForPath(page, "left", "T:\\largo");
    await eventually(
      async () => (await row(page, "left", target).getAttribute("data-selected")) === "true",
      "the file is selected in its folder",
    );
    const inView = () =>
      page.evaluate((path) => {
        const list = document.querySelector('[data-testid="entries-left"]');
        const shown = list.querySelector(`[data-path="${CSS.escape(path)}"]`);
        if (!shown) return false;
        const r = shown.getBoundingClientRect();
        const l = list.getBoundingClientRect();
        // Within a pixel: the list scrolls the row flush with its edge.
        return r.top >= l.top - 1 && r.bottom <= l.bottom + 1;
      }, target);
    await eventually(inView, "the selected row is in view");
    await shot("go-to-folder-scrolled");
  });

  test("Regex and Solo carpetas narrow the hits, and a bad pattern shows the back end's text", async () => {
    await openSearch();
    // A word may match the folder too: the plans inside Planos are hits.
    await searchFor("planos", [
      "T:\\obra\\Planos",
      "T:\\obra\\Planos\\plano-1.dwg",
      "T:\\obra\\Planos\\plano-2.dwg",
      "T:\\obra\\planos.txt",
    ]);
    await page.getByLabel("Solo carpetas", { exact: true }).check();
    await eventually(async () => JSON.stringify(await hits()) === JSON.stringify(["T:\\obra\\Planos"]), "folders only");
    await page.getByLabel("Solo carpetas", { exact: true }).uncheck();
    await page.getByLabel("Regex", { exact: true }).check();
    await searchFor("^plano-\\d\\.dwg$", ["T:\\obra\\Planos\\plano-1.dwg", "T:\\obra\\Planos\\plano-2.dwg"]);
    await searchField().fill("(plano");
    const error = page.getByTestId("search-error");
    await error.waitFor({ timeout: kTimeoutMs });
    assert.match(await error.textContent(), /^Regex inválido: /);
    assert.equal(await page.getByTestId("search-hit").count(), 0);
    await shot("search-bad-regex");
    await page.keyboard.press("Escape");
    await page.getByTestId("instant-search").waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("a hit's preview opens over the search, which stays open under it", async () => {
    await openSearch();
    await searchFor("notas", ["T:\\obra\\notas.txt"]);
    await page.getByTestId("search-hit").hover();
    await page.getByTestId("instant-search").getByRole("button", { name: "Vista previa Quick Look" }).click();
    const quicklook = page.getByTestId("quicklook");
    await quicklook.waitFor({ timeout: kTimeoutMs });
    assert.equal(await quicklook.getAttribute("data-path"), "T:\\obra\\notas.txt");
    // Beside the preview, inside the window's resize borders.
    await page.mouse.click(14, 380);
    await quicklook.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await page.getByTestId("instant-search").count(), 1, "a press that closes the preview leaves the search");
    await page.getByTestId("instant-search").getByRole("button", { name: "Vista previa Quick Look" }).click();
    await quicklook.waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Escape");
    await quicklook.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await page.getByTestId("instant-search").count(), 1, "Escape closes the preview only");
    await page.keyboard.press("Escape");
    await page.getByTestId("instant-search").waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("a text handed over through the session becomes the first query once", async () => {
    await page.evaluate(() => sessionStorage.setItem("olvane:search-seed", "notas"));
    await openSearch();
    assert.equal(await searchField().inputValue(), "notas");
    await eventually(async () => (await hits()).includes("T:\\obra\\notas.txt"), "the seed was searched");
    assert.equal(await page.evaluate(() => sessionStorage.getItem("olvane:search-seed")), null);
    await page.getByTestId("instant-search").getByRole("button", { name: "Cerrar" }).click();
    await openSearch();
    assert.equal(await searchField().inputValue(), "");
    await page.keyboard.press("Escape");
  });

  test("the palette runs a command by keyboard alone", async () => {
    await page.keyboard.press("Control+k");
    const palette = page.getByTestId("command-palette");
    await palette.waitFor({ timeout: kTimeoutMs });
    const field = page.getByPlaceholder("Escribe un comando, disco o carpeta reciente...");
    await eventually(async () => field.evaluate((input) => document.activeElement === input), "palette field focused");
    await page.keyboard.type("sin nada parecido");
    await palette.getByText("Sin comandos coincidentes").waitFor({ timeout: kTimeoutMs });
    await field.fill("");
    await page.keyboard.type("panel");
    const ids = () => palette.getByTestId("palette-item").evaluateAll((items) => items.map((item) => item.getAttribute("data-id")));
    assert.deepEqual(await ids(), ["toggle-sidebar", "toggle-inspector", "save-workspace", "antigravity-mcp", "split-view"]);
    const selected = () => palette.locator('[data-testid="palette-item"][data-selected="true"]').getAttribute("data-id");
    assert.equal(await selected(), "toggle-sidebar");
    await page.keyboard.press("ArrowUp");
    assert.equal(await selected(), "toggle-sidebar", "the highlight stops at the first item");
    for (let step = 0; step < 5; ++step) await page.keyboard.press("ArrowDown");
    assert.equal(await selected(), "split-view", "the highlight stops at the last item");
    await shot("palette");
    await page.keyboard.press("Enter");
    await palette.waitFor({ state: "detached", timeout: kTimeoutMs });
    await page.getByTestId("pane-right").waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Control+k");
    await palette.waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Escape");
    await palette.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("each opening of the palette starts with an empty query, the first item highlighted and the list at its top", async () => {
    const palette = page.getByTestId("command-palette");
    const field = page.getByPlaceholder("Escribe un comando, disco o carpeta reciente...");
    const selected = () => palette.locator('[data-testid="palette-item"][data-selected="true"]').getAttribute("data-id");
    const scrollTop = () => palette.getByRole("listbox").evaluate((list) => list.scrollTop);
    // How an opening is left before it closes; the next opening must not show it.
    const leavings = [
      ["a query typed", () => page.keyboard.type("carpeta")],
      [
        "the highlight moved down",
        async () => {
          for (let step = 0; step < 3; ++step) await page.keyboard.press("ArrowDown");
        },
      ],
      [
        "the list scrolled to its end",
        async () => {
          await page.keyboard.press("End");
          await eventually(async () => (await scrollTop()) > 0, "the list scrolled");
        },
      ],
    ];
    let left = "nothing";
    for (const [what, leave] of [...leavings, ["", null]]) {
      await page.keyboard.press("Control+k");
      await palette.waitFor({ timeout: kTimeoutMs });
      await eventually(async () => field.evaluate((input) => document.activeElement === input), "palette field focused");
      assert.equal(await field.inputValue(), "", `after ${left}`);
      assert.equal(await selected(), "global-search", `after ${left}`);
      assert.equal(await scrollTop(), 0, `after ${left}`);
      if (leave) await leave();
      left = what;
      await page.keyboard.press("Escape");
      await palette.waitFor({ state: "detached", timeout: kTimeoutMs });
      // Kept in the page while closed, it is neither a dialog to assistive technology nor a Tab stop.
      assert.equal(await page.getByRole("dialog").count(), 0, `closed after ${left}`);
      assert.equal(await field.evaluate((input) => input.tabIndex), -1, `closed after ${left}`);
    }
    // A drive opened from the palette is, at its next opening, the folder it offers to analyse.
    const analysed = async () => (await palette.locator('[data-id="disk-usage"]').innerText()).split("\n");
    await page.keyboard.press("Control+k");
    await palette.waitFor({ timeout: kTimeoutMs });
    assert.ok(!(await analysed()).includes("T:\\"), "the pane starts elsewhere");
    await palette.locator('[data-id="drive-T:\\\\"]').click();
    await palette.waitFor({ state: "detached", timeout: kTimeoutMs });
    await waitForPath(page, "left", "T:\\");
    await page.keyboard.press("Control+k");
    await palette.waitFor({ timeout: kTimeoutMs });
    assert.ok((await analysed()).includes("T:\\"));
    await page.keyboard.press("Escape");
    await palette.waitFor({ state: "detached", timeout: kTimeoutMs });
    // And a folder opened in the pane while the palette is closed.
    await row(page, "left", "T:\\obra").dblclick();
    await waitForPath(page, "left", "T:\\obra");
    await page.keyboard.press("Control+k");
    await palette.waitFor({ timeout: kTimeoutMs });
    assert.ok((await analysed()).includes("T:\\obra"));
    await palette.locator('[data-id="drive-T:\\\\"]').click();
    await palette.waitFor({ state: "detached", timeout: kTimeoutMs });
    await waitForPath(page, "left", "T:\\");
  });

  test("the menu of a selection compresses it to archivo.zip, which a ZIP reader accepts", async () => {
    const folder = "T:\\comprimir";
    await openFolder(folder);
    await row(page, "left", `${folder}\\dos.txt`).click();
    await row(page, "left", `${folder}\\uno.txt`).click({ modifiers: ["Control"] });
    await row(page, "left", `${folder}\\uno.txt`).click({ button: "right" });
    const menu = page.getByTestId("context-menu");
    await menu.waitFor({ timeout: kTimeoutMs });
    await shot("context-menu");
    assert.equal(await menu.getByRole("menuitem", { name: "Agrupar en carpeta (2)" }).count(), 1);
    await menu.getByRole("menuitem", { name: "Comprimir a ZIP" }).click();
    await menu.waitFor({ state: "detached", timeout: kTimeoutMs });
    const archive = join(fixture.root, "comprimir", "archivo.zip");
    await eventually(() => exists(archive), "archivo.zip is written");
    await eventually(async () => {
      try {
        execFileSync("python3", ["-m", "zipfile", "-t", archive], { stdio: "pipe" });
        return true;
      } catch {
        return false;
      }
    }, "the archive passes python3 -m zipfile -t");
    const listed = execFileSync("python3", ["-m", "zipfile", "-l", archive], { encoding: "utf8" });
    assert.match(listed, /uno\.txt/);
    assert.match(listed, /dos\.txt/);
    // The queue's drawer opens with the operation; it would cover the right pane. It opens once the answer
    // to the queuing reaches the page, which may be after the archive is on disk.
    const drawer = page.getByTestId("operations-drawer");
    await drawer.waitFor({ timeout: kTimeoutMs });
    await drawer.getByRole("button", { name: "Cerrar" }).click();
    await drawer.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("the menu moves by keyboard, closes with Escape, and the background menu differs", async () => {
    await row(page, "left", "T:\\comprimir\\uno.txt").click({ button: "right" });
    const menu = page.getByTestId("context-menu");
    await menu.waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    // The highlight follows the keys on the menu's next render.
    const highlighted = () => menu.locator('[role="menuitem"][data-highlighted]').allTextContents();
    await eventually(async () => (await highlighted()).join() === "Vista previa (Quick Look)Space", "second item highlighted");
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached", timeout: kTimeoutMs });

    const box = await page.getByTestId("entries-left").boundingBox();
    await page.mouse.click(box.x + box.width - 20, box.y + box.height - 10, { button: "right" });
    await menu.waitFor({ timeout: kTimeoutMs });
    const labels = await menu.getByRole("menuitem").allTextContents();
    assert.deepEqual(labels.slice(0, 3), ["Nueva carpeta", "Nuevo archivo de texto", "Pegar aquíCtrl+V"]);
    const placed = await menu.boundingBox();
    assert.ok(placed.y <= 760 - 420 + 1, `the menu keeps 420 px above the bottom edge (top ${placed.y})`);
    assert.ok(placed.x <= 1220 - 245 + 1, `the menu keeps 245 px from the right edge (left ${placed.x})`);
    await page.mouse.click(20, 400);
    await menu.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("the menu copies a file and pastes it into the other pane's folder", async () => {
    if ((await page.getByTestId("pane-right").count()) === 0) await page.keyboard.press("F3");
    await page.getByTestId("address-right").click();
    const address = page.getByTestId("pane-right").getByRole("textbox", { name: "Ruta" });
    await address.fill("T:\\pegado");
    await address.press("Enter");
    await waitForPath(page, "right", "T:\\pegado");

    const source = row(page, "left", "T:\\comprimir\\uno.txt");
    await source.click();
    await source.click({ button: "right" });
    const menu = page.getByTestId("context-menu");
    await menu.getByRole("menuitem", { name: /^Copiar\s*Ctrl\+C$/ }).click();
    await page.getByTestId("toast").filter({ hasText: "Copiados 1 elemento(s)" }).first().waitFor({ timeout: kTimeoutMs });

    const box = await page.getByTestId("entries-right").boundingBox();
    // Below the only row and above the floating selection bar.
    await page.mouse.click(box.x + box.width / 2, box.y + 150, { button: "right" });
    await menu.getByRole("menuitem", { name: /^Pegar aquí/ }).click();
    const pasted = join(fixture.root, "pegado", "uno.txt");
    await eventually(() => exists(pasted), "the copy is on disk");
    await eventually(async () => (await readFile(pasted, "utf8")) === "uno", "with the same bytes");
    assert.equal(await readFile(join(fixture.root, "comprimir", "uno.txt"), "utf8"), "uno", "the source stays");
    await row(page, "right", "T:\\pegado\\uno.txt").waitFor({ timeout: kTimeoutMs });
  });
});
