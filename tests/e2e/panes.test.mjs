// A pane as a user works it: toolbar, filters and the deep filter, views,
// selection, folder counts, drag and drop through the operation queue, tabs,
// and the error and empty states, over drive T:.
import assert from "node:assert/strict";
import { mkdir, readdir, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";

import {
  closeWhatIsLeftOpen,
  eventually,
  exists,
  makeBigFolder,
  makeFixture,
  openBrowser,
  startBridge,
} from "./harness.mjs";

const kTimeoutMs = 15_000;
const kBigFolderSize = 100_000;
// Screenshots are kept for a person to look at, never inside the source tree.
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");

const row = (page, path) => page.locator(`[data-testid="pane-left"] [data-path="${path.replace(/\\/g, "\\\\")}"]`);

async function waitForPath(page, path) {
  await page.waitForFunction(
    (expected) => document.querySelector('[data-testid="pane-path-left"]')?.textContent === expected,
    path,
    { timeout: kTimeoutMs },
  );
}

async function shownPaths(page) {
  return page
    .locator('[data-testid="entries-left"] [data-path]')
    .evaluateAll((rows) => rows.map((r) => r.getAttribute("data-path")));
}

async function openFolder(page, path, { reachable = true } = {}) {
  await page.getByTestId("address-left").click();
  const field = page.getByRole("textbox", { name: "Ruta" });
  await field.fill(path);
  await field.press("Enter");
  if (reachable) await waitForPath(page, path);
}

async function waitForCount(page, selector, count) {
  await page.waitForFunction(([css, want]) => document.querySelectorAll(css).length === want, [selector, count], {
    timeout: kTimeoutMs,
  });
}

// Types a path into the home page's search field and goes there.
async function leaveHome(page, path) {
  const field = page.getByTestId("toolbar-left").getByRole("textbox");
  await field.fill(path);
  await field.press("Enter");
  await waitForPath(page, path);
}

async function footer(page) {
  return page.getByTestId("pane-footer-left").textContent();
}



describe("pane over a fixture drive", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  async function calls(command) {
    const response = await fetch(`${bridge.origin}/test/calls`, { headers: { Authorization: `Bearer ${bridge.token}` } });
    return (await response.json()).filter((call) => call.command === command);
  }

  const invoke = (command, args) => bridge.invoke(command, args);

  before(async () => {
    fixture = await makeFixture({
      "obra/Canción Única.txt": "la la",
      "obra/informe final.pdf": "%PDF-1.4 informe",
      "obra/mapa.png": "png",
      "obra/z-grande.bin": "x".repeat(5000),
      "obra/.oculto.txt": "secreto",
      "obra/Fotos/a.png": "a",
      "obra/Vacia/": "",
      "obra/Dos/uno/": "",
      "obra/Dos/otro/": "",
      "obra/Destino/": "",
      "hondo/notas.txt": "cerca",
      "hondo/sub/dentro/nota-profunda.txt": "lejos",
      "hondo/sub/otro.txt": "",
      "arrastre/mover.txt": "mover",
      "arrastre/copiar.txt": "copiar",
      "arrastre/Destino/": "",
      "arrastre/Otra/": "",
    }, { privateHome: true });
    await makeBigFolder(join(fixture.root, "grande"), kBigFolderSize);
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge(["T:\\obra"], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await waitForPath(page, "T:\\obra");
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("address bar, breadcrumbs and the navigation buttons move the pane", async () => {
    await openFolder(page, "T:\\obra\\Fotos");
    await row(page, "T:\\obra\\Fotos\\a.png").waitFor({ timeout: kTimeoutMs });
    await page.locator('[data-testid="address-left"] [data-crumb="T:\\\\obra"]').click();
    await waitForPath(page, "T:\\obra");
    assert.equal(await page.getByRole("textbox", { name: "Ruta" }).count(), 0, "a crumb does not enter edit mode");
    const press = (title) => page.getByTestId("toolbar-left").getByTitle(title, { exact: true }).click();
    await press("Atrás (Alt+←)");
    await waitForPath(page, "T:\\obra\\Fotos");
    await press("Adelante (Alt+→)");
    await waitForPath(page, "T:\\obra");
    await press("Subir carpeta (Alt+↑)");
    await waitForPath(page, "T:\\");
    await press("Ir a página Inicio");
    await waitForPath(page, "olvane://home");
    await press("Atrás (Alt+←)");
    await waitForPath(page, "T:\\");
    await writeFile(join(fixture.root, "recien.txt"), "");
    await press("Actualizar (F5)");
    await row(page, "T:\\recien.txt").waitFor({ timeout: kTimeoutMs });
    // Escape leaves the field without going anywhere.
    await page.getByTestId("address-left").click();
    await page.getByRole("textbox", { name: "Ruta" }).fill("T:\\obra");
    await page.getByRole("textbox", { name: "Ruta" }).press("Escape");
    await waitForPath(page, "T:\\");
  });

  test("the filter folds accents and needs every word; the chips keep one category", async () => {
    await openFolder(page, "T:\\obra");
    const filter = page.getByTestId("filter-left");
    const cases = [
      { text: "unica CANCION", chip: "Todos", want: ["T:\\obra\\Canción Única.txt"] },
      { text: "final informe", chip: "Todos", want: ["T:\\obra\\informe final.pdf"] },
      { text: "", chip: "Imágenes", want: ["T:\\obra\\mapa.png"] },
      { text: "", chip: "Carpetas", want: ["T:\\obra\\Destino", "T:\\obra\\Dos", "T:\\obra\\Fotos", "T:\\obra\\Vacia"] },
    ];
    for (const { text, chip, want } of cases) {
      await filter.fill(text);
      await page.getByTestId("toolbar-left").getByRole("button", { name: chip, exact: true }).click();
      await page.waitForFunction(
        (count) => document.querySelectorAll('[data-testid="entries-left"] [data-path]').length === count,
        want.length,
        { timeout: kTimeoutMs },
      );
      assert.deepEqual(await shownPaths(page), want, `${text} / ${chip}`);
    }
    await page.getByTestId("toolbar-left").getByRole("button", { name: "Todos", exact: true }).click();
    await filter.fill("no existe nada");
    await page.getByText('Sin resultados para "no existe nada" en esta carpeta ni subcarpetas').waitFor({ timeout: kTimeoutMs });
    await filter.press("Escape");
    assert.equal(await filter.inputValue(), "");
  });

  test("three views with their row heights; a header sorts and a second click reverses", async () => {
    const views = [
      ["Vista Detalles", 28],
      ["Vista Compacta Power User", 24],
      ["Vista Cuadrícula con Miniaturas", 178],
    ];
    for (const [title, height] of views) {
      await page.getByTitle(title, { exact: true }).click();
      const first = page.locator('[data-testid="entries-left"] [role="row"]').first();
      await first.waitFor({ timeout: kTimeoutMs });
      // A view of as many rows keeps the old row height until the list measures its rows again, a render later.
      await page.waitForFunction(
        (want) =>
          Math.round(document.querySelector('[data-testid="entries-left"] [role="row"]')?.getBoundingClientRect().height) === want,
        height,
        { timeout: kTimeoutMs },
      );
      assert.equal(Math.round((await first.boundingBox()).height), height, title);
      await page.screenshot({ path: join(kArtifacts, `pane-${title.split(" ")[1].toLowerCase()}.png`) });
    }
    await page.getByTitle("Vista Detalles", { exact: true }).click();
    const files = async () => (await shownPaths(page)).filter((path) => /\.\w+$/.test(path));
    const byName = await files();
    await page.locator('[data-sort="size"]').click();
    assert.equal((await files())[0], "T:\\obra\\mapa.png", "smallest first");
    await page.locator('[data-sort="size"]').click();
    assert.equal((await files())[0], "T:\\obra\\z-grande.bin", "largest first");
    await page.locator('[data-sort="name"]').click();
    assert.deepEqual(await files(), byName);
    await page.locator('[data-sort="name"]').click();
    assert.deepEqual(await files(), [...byName].reverse());
    await page.locator('[data-sort="name"]').click();
  });

  test("click, Ctrl-click, Shift-click and Ctrl+A select; the footer counts them", async () => {
    const pdf = row(page, "T:\\obra\\informe final.pdf");
    const song = row(page, "T:\\obra\\Canción Única.txt");
    const big = row(page, "T:\\obra\\z-grande.bin");
    const selected = async () =>
      page.locator('[data-testid="entries-left"] [data-sel="1"]').evaluateAll((rows) => rows.map((r) => r.getAttribute("data-path")));
    await song.click();
    assert.deepEqual(await selected(), ["T:\\obra\\Canción Única.txt"]);
    await big.click({ modifiers: ["Control"] });
    assert.equal((await selected()).length, 2);
    assert.match(await footer(page), /2 selec\. \(4\.9 KB\)/);
    await pdf.click();
    await big.click({ modifiers: ["Shift"] });
    assert.deepEqual(await selected(), ["T:\\obra\\informe final.pdf", "T:\\obra\\mapa.png", "T:\\obra\\z-grande.bin"]);
    await page.keyboard.press("Control+a");
    assert.equal((await selected()).length, (await shownPaths(page)).length);
    assert.match(await footer(page), /4 carpetas · 4 archivos/);
    // A click below the last row clears the selection.
    const list = page.getByTestId("entries-left");
    const { height } = await list.boundingBox();
    await list.click({ position: { x: 300, y: height - 10 } });
    assert.deepEqual(await selected(), []);
  });

  test("folder rows show their item counts; hidden entries are drawn faded", async () => {
    const sizeOf = (name) => row(page, `T:\\obra\\${name}`).getByTestId("size-cell");
    for (const [name, text] of [
      ["Fotos", "1 archivo"],
      ["Vacia", "Vacía"],
      ["Dos", "2 carpetas"],
    ]) {
      await page.waitForFunction(
        ([selector, want]) => document.querySelector(selector)?.textContent === want,
        [`[data-path="T:\\\\obra\\\\${name}"] [data-testid="size-cell"]`, text],
        { timeout: kTimeoutMs },
      );
      assert.equal(await sizeOf(name).textContent(), text);
    }
    const folders = ["Destino", "Dos", "Fotos", "Vacia"].map((name) => `T:\\obra\\${name}`);
    const batches = (await calls("count_folder_items")).map((call) => call.args.paths);
    assert.ok(
      batches.some((paths) => folders.every((folder) => paths.includes(folder))),
      `one batch for the drawn folders: ${JSON.stringify(batches)}`,
    );
    await page.getByTitle("Mostrar archivos ocultos (Ctrl+H)").click();
    const hidden = row(page, "T:\\obra\\.oculto.txt");
    await hidden.waitFor({ timeout: kTimeoutMs });
    assert.equal(await hidden.evaluate((r) => getComputedStyle(r).opacity), "0.6");
    assert.equal(await row(page, "T:\\obra\\mapa.png").evaluate((r) => getComputedStyle(r).opacity), "1");
    await page.getByTitle("Ocultar archivos ocultos (Ctrl+H)").click();
  });

  test("from two characters the filter adds the index's hits in subfolders with their relative folder", async () => {
    // The page may have started its own build over the home folder and the
    // drives already; then this call is ignored and that build is waited for.
    await invoke("start_search_index", { roots: ["T:\\hondo"], preferMft: false });
    await eventually(
      async () => {
        const status = await invoke("get_index_status", {});
        return !status.indexing && status.indexed_count > 0;
      },
      "the index is built",
      60_000,
    );
    await openFolder(page, "T:\\hondo");
    const filter = page.getByTestId("filter-left");
    // One character filters the loaded entries only: nothing here has a "p".
    await filter.fill("p");
    await page.getByText('Sin resultados para "p" en esta carpeta ni subcarpetas').waitFor({ timeout: kTimeoutMs });
    await filter.fill("nota");
    const deep = row(page, "T:\\hondo\\sub\\dentro\\nota-profunda.txt");
    await deep.waitFor({ timeout: kTimeoutMs });
    // The local match comes first and the index's copy of it is not added again.
    assert.deepEqual(await shownPaths(page), ["T:\\hondo\\notas.txt", "T:\\hondo\\sub\\dentro\\nota-profunda.txt"]);
    await deep.getByText("sub\\dentro", { exact: true }).waitFor({ timeout: kTimeoutMs });
    assert.equal(await row(page, "T:\\hondo\\notas.txt").getByText("hondo", { exact: true }).count(), 0);
    const searches = (await calls("search_files")).map((call) => call.args.query);
    assert.ok(searches.every(({ query }) => query.length >= 2), JSON.stringify(searches));
    assert.deepEqual(searches.at(-1), {
      query: "nota",
      root: "T:\\hondo",
      use_regex: false,
      extension: null,
      min_size: null,
      max_size: null,
      only_dirs: false,
      limit: 200,
    });
    await filter.press("Escape");
    await waitForCount(page, '[data-testid="entries-left"] [data-path]', 2);
  });

  test("dropping a row on a folder moves it there, with Ctrl copies it, and onto itself does nothing", async () => {
    const disk = (relative) => join(fixture.root, "arrastre", relative);
    await openFolder(page, "T:\\arrastre");
    const destination = row(page, "T:\\arrastre\\Destino");
    await destination.waitFor({ timeout: kTimeoutMs });
    const before = (await calls("enqueue_operation")).length;

    // Nothing happens for a folder dropped on itself or a row dropped on its own pane.
    await row(page, "T:\\arrastre\\Otra").dragTo(row(page, "T:\\arrastre\\Otra"));
    const list = page.getByTestId("entries-left");
    const { height } = await list.boundingBox();
    await row(page, "T:\\arrastre\\copiar.txt").dragTo(list, { targetPosition: { x: 300, y: height - 10 } });

    await row(page, "T:\\arrastre\\mover.txt").dragTo(destination);
    await eventually(
      async () => (await exists(disk("Destino/mover.txt"))) && !(await exists(disk("mover.txt"))),
      "mover.txt moved into Destino",
    );
    await page.keyboard.down("Control");
    await row(page, "T:\\arrastre\\copiar.txt").dragTo(destination);
    await page.keyboard.up("Control");
    await eventually(async () => exists(disk("Destino/copiar.txt")), "copiar.txt copied into Destino");

    assert.ok(await exists(disk("copiar.txt")), "a copy keeps the source");
    assert.deepEqual(await readdir(disk("Otra")), [], "a folder dropped on itself stays as it was");
    assert.deepEqual((await readdir(disk("."))).sort(), ["Destino", "Otra", "copiar.txt"]);
    // The drops before the move sent nothing: the queue saw exactly these two.
    const queued = (await calls("enqueue_operation")).slice(before);
    assert.deepEqual(
      queued.map(({ args }) => ({ kind: args.kind, sources: args.sources, to: args.destination })),
      [
        { kind: "move", sources: ["T:\\arrastre\\mover.txt"], to: "T:\\arrastre\\Destino" },
        { kind: "copy", sources: ["T:\\arrastre\\copiar.txt"], to: "T:\\arrastre\\Destino" },
      ],
    );
    await row(page, "T:\\arrastre\\mover.txt").waitFor({ state: "detached", timeout: kTimeoutMs });
    // Each queued drop opened the operations drawer, which closes only by its own button.
    const drawer = page.getByTestId("operations-drawer");
    await drawer.getByRole("button", { name: "Cerrar" }).click();
    await drawer.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("tabs show in a strip over each pane only in split view", async () => {
    const tabs = (pane) => page.locator(`[data-testid="tabs-${pane}"] [role="tab"]`);
    const tabCount = (count) => waitForCount(page, '[data-testid="tabs-left"] [role="tab"]', count);
    const splitButton = page.getByTestId("toolbar-left").getByTitle("Panel Dual / Vista dividida (F3)");
    await openFolder(page, "T:\\obra");
    assert.equal(await page.getByTestId("tabs-left").count(), 0, "single view has no strip in the pane");
    await page.getByTestId("toolbar-left").getByTitle("Ir a página Inicio", { exact: true }).click();
    await splitButton.click();
    await page.getByTestId("tabs-right").waitFor({ timeout: kTimeoutMs });
    await tabCount(1);
    await page.getByTestId("tabs-left").getByTitle("Nueva pestaña en este panel").click();
    await tabCount(2);
    assert.equal(await tabs("left").nth(1).getAttribute("aria-selected"), "true");
    await leaveHome(page, "T:\\obra");
    await tabs("left").first().click();
    await waitForPath(page, "olvane://home");
    await tabs("left").nth(1).click();
    await waitForPath(page, "T:\\obra");
    // Headless Chromium reports no hover-capable pointer, so the cross that
    // shows on hover stays hidden: its click is sent straight to it.
    await tabs("left").nth(1).locator("button").dispatchEvent("click");
    await tabCount(1);
    await waitForPath(page, "olvane://home");
    await splitButton.click();
    await page.getByTestId("pane-right").waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await page.getByTestId("tabs-left").count(), 0);
    await leaveHome(page, "T:\\obra");
  });

  test("an unreachable folder shows the error state, an empty one the empty state", async () => {
    await openFolder(page, "T:\\obra\\Vacia");
    await page.getByText("Esta carpeta está vacía").waitFor({ timeout: kTimeoutMs });
    await openFolder(page, "T:\\no-existe", { reachable: false });
    await page.getByText("No se pudo acceder a esta ubicación").waitFor({ timeout: kTimeoutMs });
    await page.getByRole("button", { name: "Ir a Inicio" }).click();
    await waitForPath(page, "olvane://home");
  });

  test("a folder of 100,000 entries keeps only the rows near the view in the page", async () => {
    await leaveHome(page, "T:\\grande");
    await row(page, "T:\\grande\\f000000.txt").waitFor({ timeout: 30_000 });
    assert.match(await footer(page), /0 carpetas · 100.000 archivos/);
    const list = page.getByTestId("entries-left");
    const inView = Math.ceil((await list.evaluate((el) => el.clientHeight)) / 28);
    // Rows drawn beyond each side: a window's height of them, so a fast wheel lands on drawn rows.
    const overscan = Math.ceil((await page.evaluate(() => innerHeight)) / 28);
    for (const top of [0, 1_400_000, 2_799_000]) {
      await list.evaluate((el, y) => (el.scrollTop = y), top);
      const first = `T:\\grande\\f${String(Math.floor(top / 28)).padStart(6, "0")}.txt`;
      await row(page, first).waitFor({ timeout: kTimeoutMs });
      const drawn = (await shownPaths(page)).length;
      const above = Math.min(overscan, Math.floor(top / 28));
      assert.ok(drawn >= inView && drawn <= inView + above + overscan + 1, `${drawn} rows drawn at ${top}`);
    }
    // The wheel moves through the list and the page keeps the same few rows.
    await list.hover();
    for (let step = 0; step < 5; ++step) await page.mouse.wheel(0, -2800);
    const back = Math.floor(2_799_000 / 28) - 500;
    await row(page, `T:\\grande\\f${String(back).padStart(6, "0")}.txt`).waitFor({ timeout: kTimeoutMs });
    assert.ok((await shownPaths(page)).length <= inView + 2 * overscan + 1);
  });
});
