// The tool dialogs and the operations drawer as a user works them over drive
// T:: a bulk rename with a conflict, then applied and undone on disk; the
// duplicates of a folder found and the older copies sent to the Trash; the
// size tree of a folder; and a large copy paused, resumed and cancelled from
// the drawer.
import assert from "node:assert/strict";
import { mkdir, readdir, truncate, utimes } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe, test } from "node:test";

import {
  closeWhatIsLeftOpen,
  eventually,
  exists,
  makeFixture,
  openBrowser,
  openFolder,
  startBridge,
  toastWith,
  waitForPath,
} from "./harness.mjs";

const kTimeoutMs = 15_000;
const kArtifacts = process.env.OLVANE_E2E_ARTIFACTS ?? join(tmpdir(), "olvane-e2e-artifacts");
const kDay = 24 * 3600 * 1000;

const row = (page, path) => page.locator(`[data-testid="pane-left"] [data-path="${path.replace(/\\/g, "\\\\")}"]`);

// A running card's height is fixed: what it draws must fill exactly that
// height, neither cut short nor leaving a gap, in the page's own fonts.
const cardFitsItsLines = (card) =>
  card.evaluate((element) => {
    const border = parseFloat(getComputedStyle(element).borderTopWidth) + parseFloat(getComputedStyle(element).borderBottomWidth);
    return Math.abs(element.firstElementChild.getBoundingClientRect().height + border - element.getBoundingClientRect().height) < 0.5;
  });

const tool = (page, title) => page.getByTestId("toolbar-left").getByTitle(title);

describe("tool dialogs and the operations drawer over a fixture drive", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  const calls = (command) => bridge.calls(command);
  const shot = (name) => page.screenshot({ path: join(kArtifacts, `tools-${name}.png`) });
  const disk = (...parts) => join(fixture.root, ...parts);

  before(async () => {
    fixture = await makeFixture(
      {
        "lote/IMG_001.jpg": "uno",
        "lote/IMG_002.jpg": "dos",
        "lote/foto1.jpg": "ya estaba",
        "dups/foto.jpg": "a".repeat(4096),
        "dups/copia/foto.jpg": "a".repeat(4096),
        "dups/viejo/foto (1).jpg": "a".repeat(4096),
        "dups/b1.txt": "b".repeat(2000),
        "dups/sub/b2.txt": "b".repeat(2000),
        "dups/unico.bin": "c".repeat(3000),
        "dups/chico1.txt": "pequeño",
        "dups/chico2.txt": "pequeño",
        "uso/grande/a.bin": "g".repeat(600_000),
        "uso/grande/dentro/b.bin": "d".repeat(100_000),
        "uso/medio/c.bin": "m".repeat(250_000),
        "uso/chico.txt": "c".repeat(3000),
        "cola/grande.bin": "",
        "cola/destino/": "",
      },
      { privateHome: true },
    );
    const now = Date.now();
    const age = (relative, days) => utimes(disk(relative), (now - days * kDay) / 1000, (now - days * kDay) / 1000);
    await age("dups/copia/foto.jpg", 0);
    await age("dups/foto.jpg", 1);
    await age("dups/viejo/foto (1).jpg", 2);
    await age("dups/sub/b2.txt", 0);
    await age("dups/b1.txt", 3);
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await waitForPath(page, "olvane://home");
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("bulk rename: a conflict blocks Aplicar, a valid rule renames on disk, and undo restores the names", async () => {
    await openFolder(page, "T:\\lote");
    await row(page, "T:\\lote\\IMG_001.jpg").click();
    await row(page, "T:\\lote\\IMG_002.jpg").click({ modifiers: ["Control"] });
    const before = (await calls("preview_bulk_rename")).length;
    await tool(page, "Renombrado masivo con Regex y vista previa").click();
    const dialog = page.getByTestId("bulk-rename");
    await dialog.getByText("Renombrado Masivo (2 elementos)").waitFor({ timeout: kTimeoutMs });
    const apply = dialog.getByRole("button", { name: /^Aplicar \(/ });
    const newNames = () => dialog.getByTestId("rename-new-name").allTextContents();
    await eventually(async () => (await newNames()).length === 2, "the opening preview");
    assert.equal(await dialog.getByLabel("Buscar").getAttribute("placeholder"), "Texto a buscar");

    // Typing sends one request per pause, and numbering off sends no start.
    await dialog.getByLabel("Buscar").pressSequentially("IMG_00", { delay: 15 });
    await dialog.getByLabel("Reemplazar por").fill("foto");
    await eventually(async () => (await newNames()).join() === "foto1.jpg,foto2.jpg", "the conflicting preview");
    const sent = (await calls("preview_bulk_rename")).slice(before);
    assert.ok(sent.length < 1 + 6 + 1, `${sent.length} previews for 7 changes`);
    const last = sent.at(-1).args;
    assert.deepEqual(last.paths, ["T:\\lote\\IMG_001.jpg", "T:\\lote\\IMG_002.jpg"]);
    assert.deepEqual(
      { find: last.rule.find, replace: last.rule.replace, start: last.rule.numbering_start, pad: last.rule.numbering_pad },
      { find: "IMG_00", replace: "foto", start: null, pad: 3 },
    );
    const blocked = await dialog.getByTestId("rename-row").evaluateAll((rows) => rows.map((r) => r.dataset.blocked));
    assert.deepEqual(blocked, ["true", "false"]);
    assert.equal(await apply.textContent(), "Aplicar (2)");
    assert.ok(await apply.isDisabled(), "a conflicting row blocks the apply button");
    await shot("rename-conflict");

    await dialog.getByLabel("Regex").check();
    assert.equal(await dialog.getByLabel("Buscar").getAttribute("placeholder"), "Ej: IMG_(\\d+)");
    await dialog.getByLabel("Buscar").fill("IMG_(\\d+)");
    await dialog.getByLabel("Reemplazar por").fill("Foto_$1");
    await eventually(async () => (await newNames()).join() === "Foto_001.jpg,Foto_002.jpg", "the valid preview");
    await eventually(async () => !(await apply.isDisabled()), "apply enabled");
    await dialog.getByTestId("rename-changes").filter({ hasText: "2 cambios listos" }).waitFor({ timeout: kTimeoutMs });
    await apply.click();
    await toastWith(page, "Renombrados 2 elementos correctamente");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.deepEqual((await readdir(disk("lote"))).sort(), ["Foto_001.jpg", "Foto_002.jpg", "foto1.jpg"]);

    // The undo is offered whatever the dialog is opened on, and only once.
    await row(page, "T:\\lote\\foto1.jpg").click();
    await tool(page, "Renombrado masivo con Regex y vista previa").click();
    await dialog.getByRole("button", { name: "Deshacer último lote" }).click();
    await toastWith(page, "Se revirtieron 2 nombres originales");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.deepEqual((await readdir(disk("lote"))).sort(), ["IMG_001.jpg", "IMG_002.jpg", "foto1.jpg"]);
    await tool(page, "Renombrado masivo con Regex y vista previa").click();
    await dialog.getByText(/^Renombrado Masivo \(\d+ elementos\)$/).waitFor({ timeout: kTimeoutMs });
    assert.equal(await dialog.getByRole("button", { name: "Deshacer último lote" }).count(), 0);
    await dialog.getByRole("button", { name: "Cancelar" }).click();
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("duplicates: groups by waste, the minimum size rescans, and the newest copy stays after the Trash", async () => {
    await openFolder(page, "T:\\dups");
    await tool(page, "Buscar archivos duplicados con BLAKE3 (Ctrl+Shift+D)").click();
    const dialog = page.getByTestId("duplicates");
    const groups = dialog.getByTestId("duplicate-group");
    await eventually(async () => (await groups.count()) === 2, "two groups");
    const figures = await dialog.getByTestId("duplicate-figures").textContent();
    assert.match(figures, /Grupos duplicados2/);
    assert.match(figures, /Espacio recuperable10\.0 KB/);
    const header = await groups.first().textContent();
    assert.match(header, /#1.*3 copias idénticas.*\(4\.0 KB c\/u\).*Desperdicio: 8\.0 KB/);
    const firstFiles = await groups
      .first()
      .getByTestId("duplicate-file")
      .evaluateAll((rows) => rows.map((r) => r.dataset.path));
    assert.deepEqual(firstFiles, ["T:\\dups\\copia\\foto.jpg", "T:\\dups\\foto.jpg", "T:\\dups\\viejo\\foto (1).jpg"]);
    assert.equal(await groups.first().getByText("Más reciente").count(), 1);
    await shot("duplicates");

    await dialog.getByLabel("Tamaño mínimo").selectOption({ label: "Mín. 10 MB" });
    await dialog.getByText("No se encontraron archivos duplicados en esta carpeta").waitFor({ timeout: kTimeoutMs });
    assert.deepEqual(
      (await calls("find_duplicate_files")).map(({ args }) => [args.root, args.minSizeBytes, args.maxDepth]),
      [
        ["T:\\dups", 1024, 0],
        ["T:\\dups", 10485760, 0],
      ],
    );
    await dialog.getByLabel("Tamaño mínimo").selectOption({ label: "Mín. 1 KB" });
    await eventually(async () => (await groups.count()) === 2, "two groups again");

    // "Vista previa" opens the quick look above the dialog; closing it, by
    // Escape or by its button, leaves the dialog open.
    const unique = dialog.locator('[data-path="T:\\\\dups\\\\foto.jpg"]');
    const quickLook = page.getByTestId("quicklook");
    for (const closeBy of ["Escape", "button"]) {
      await unique.hover();
      await unique.getByTitle("Vista previa").click();
      await quickLook.waitFor({ timeout: kTimeoutMs });
      if (closeBy === "Escape") await page.keyboard.press("Escape");
      else await quickLook.getByTitle("Cerrar (Esc / Space)").click();
      await quickLook.waitFor({ state: "detached", timeout: kTimeoutMs });
      assert.equal(await groups.count(), 2, `the dialog stays after closing the quick look by ${closeBy}`);
    }

    // "Abrir carpeta contenedora" leaves the dialog for the file's folder.
    const b2 = dialog.locator('[data-path="T:\\\\dups\\\\sub\\\\b2.txt"]');
    await b2.hover();
    await b2.getByTitle("Abrir carpeta contenedora").click();
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    await waitForPath(page, "T:\\dups\\sub");

    await openFolder(page, "T:\\dups");
    await tool(page, "Buscar archivos duplicados con BLAKE3 (Ctrl+Shift+D)").click();
    await eventually(async () => (await groups.count()) === 2, "two groups on reopening");
    await dialog.locator('[data-path="T:\\\\dups\\\\foto.jpg"]').click();
    await dialog.getByRole("button", { name: "Mover 1 a Papelera" }).waitFor({ timeout: kTimeoutMs });
    await dialog.getByRole("button", { name: "Seleccionar duplicados (conservar más reciente)" }).click();
    await dialog.getByRole("button", { name: "Mover 3 a Papelera" }).click();
    await toastWith(page, "Movidos 3 duplicado(s) a la Papelera");
    await dialog.getByText("No se encontraron archivos duplicados en esta carpeta").waitFor({ timeout: kTimeoutMs });
    const trash = join(fixture.home, ".local", "share", "Trash", "files");
    assert.deepEqual((await readdir(trash)).sort(), ["b1.txt", "foto (1).jpg", "foto.jpg"]);
    for (const kept of ["copia/foto.jpg", "sub/b2.txt", "unico.bin"]) assert.ok(await exists(disk("dups", kept)), kept);

    // "Elegir carpeta...": a cancelled chooser keeps the folder, a chosen one scans there.
    const scans = async () => (await calls("find_duplicate_files")).map(({ args }) => args.root);
    const scansBefore = (await scans()).length;
    const choose = dialog.getByRole("button", { name: "Elegir carpeta..." });
    await bridge.queuePick(null);
    await choose.click();
    await eventually(async () => (await calls("pick_folder")).length === 1, "the chooser asked");
    await bridge.queuePick("T:\\dups\\sub");
    await choose.click();
    await eventually(async () => (await scans()).length === scansBefore + 1, "one more scan");
    assert.equal((await scans()).at(-1), "T:\\dups\\sub");
    await dialog.getByText("T:\\dups\\sub", { exact: true }).waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
  });

  test("disk usage: a two-level tree with indents and bars, drill-down, opening and the delete confirmation", async () => {
    await openFolder(page, "T:\\uso");
    await tool(page, "Analizar uso de espacio en esta carpeta").click();
    const dialog = page.getByTestId("disk-usage");
    const rows = dialog.getByTestId("usage-row");
    const shown = () =>
      rows.evaluateAll((all) =>
        all.map((r) => [r.dataset.path, r.style.paddingLeft, r.querySelector('[data-testid="usage-bar"]').dataset.tone]),
      );
    await eventually(async () => (await rows.count()) === 3, "three rows");
    assert.match(await dialog.getByTestId("usage-figures").textContent(), /Total ocupado930\.7 KBArchivos4Carpetas3/);
    assert.deepEqual(await shown(), [
      ["T:\\uso\\grande", "12px", "rose"],
      ["T:\\uso\\medio", "12px", "amber"],
      ["T:\\uso\\chico.txt", "12px", "accent"],
    ]);
    const small = rows.filter({ hasText: "chico.txt" });
    assert.match(await small.textContent(), /Archivo.*2\.9 KB.*0\.3%/);
    assert.equal(await small.getByTestId("usage-bar").evaluate((bar) => bar.style.width), "1%", "a tiny share still shows");
    assert.equal(await small.getByTestId("usage-leaf").count(), 1, "a file has no chevron");

    await rows.first().getByRole("button", { name: "Expandir" }).click();
    await eventually(async () => (await rows.count()) === 5, "the children of grande");
    const expanded = await shown();
    assert.deepEqual(
      expanded.slice(1, 3).map(([path, indent]) => [path, indent]),
      [
        ["T:\\uso\\grande\\a.bin", "34px"],
        ["T:\\uso\\grande\\dentro", "34px"],
      ],
    );
    await shot("disk-usage");

    await rows.filter({ hasText: "medio" }).getByText("medio", { exact: true }).click();
    await eventually(async () => (await dialog.textContent()).includes("T:\\uso\\medio"), "re-rooted on medio");
    await eventually(async () => (await rows.count()) === 1, "the one file of medio");
    assert.deepEqual(
      (await calls("analyze_disk_usage")).map(({ args }) => [args.root, args.maxDepth]),
      [
        ["T:\\uso", 2],
        ["T:\\uso\\medio", 2],
      ],
    );
    // "Enviar a Papelera" asks for a confirmation and leaves the dialog open.
    await rows.first().hover();
    await rows.first().getByTitle("Enviar a Papelera").click();
    const confirm = page.getByTestId("delete-dialog");
    await confirm.getByText("T:\\uso\\medio\\c.bin").waitFor({ timeout: kTimeoutMs });
    await confirm.getByRole("button", { name: "Cancelar" }).click();
    await confirm.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await dialog.count(), 1);
    // A file opens the analysed folder.
    await rows.first().hover();
    await rows.first().getByTitle("Abrir en explorador").click();
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    await waitForPath(page, "T:\\uso\\medio");
  });

  test("operations drawer: a large copy paused, resumed and cancelled; Limpiar empties it; the conflict choice persists", async () => {
    // Sparse, and big enough that the copy still runs when the test pauses it.
    await truncate(disk("cola", "grande.bin"), 4 * 1024 ** 3);
    const operation = await bridge.invoke("enqueue_operation", {
      kind: "copy",
      sources: ["T:\\cola\\grande.bin"],
      destination: "T:\\cola\\destino",
      conflictStrategy: "rename",
    });
    await page.getByTestId("operations-button").click();
    const drawer = page.getByTestId("operations-drawer");
    await drawer.getByText("Cola de Operaciones").waitFor({ timeout: kTimeoutMs });
    const card = drawer.locator(`[data-operation="${operation.id}"]`);
    await card.getByText("Copiando (0/1)").waitFor({ timeout: kTimeoutMs });
    assert.equal(await card.getByText("→ T:\\cola\\destino").getAttribute("title"), "T:\\cola\\destino");
    assert.ok(await cardFitsItsLines(card), "the running card's lines fill its fixed height");

    await card.getByTitle("Pausar").click();
    await card.getByText("Pausado").waitFor({ timeout: kTimeoutMs });
    assert.equal(await card.getByTestId("operation-bar").getAttribute("data-tone"), "paused");
    assert.ok(await cardFitsItsLines(card), "the paused card's lines fill its fixed height");
    await shot("drawer-paused");
    await card.getByTitle("Reanudar").click();
    await card.getByText(/ · ETA /).waitFor({ timeout: kTimeoutMs });
    await card.getByTitle("Cancelar").click();
    await card.getByText("Cancelado").waitFor({ timeout: kTimeoutMs });
    assert.equal(await card.getByTestId("operation-bar").getAttribute("data-tone"), "danger");

    await drawer.getByRole("button", { name: "Limpiar" }).click();
    await drawer.getByText("Sin operaciones en cola.").waitFor({ timeout: kTimeoutMs });
    await drawer.getByText("Copia, mueve o comprime archivos para monitorearlos aquí.").waitFor({ timeout: kTimeoutMs });
    assert.deepEqual(await readdir(disk("cola", "destino")), [], "a cancelled copy leaves nothing");

    await drawer.getByLabel("Si existe conflicto:").selectOption({ label: "Omitir existentes" });
    await eventually(
      () => page.evaluate(() => JSON.parse(localStorage.getItem("olvane_prefs_v1") ?? "{}").conflictStrategy === "skip"),
      "the choice saved with the preferences",
    );
    await page.reload();
    await page.getByRole("button", { name: "Más opciones" }).click();
    await page.getByTestId("more-menu").getByText("Cola de operaciones").click();
    await drawer.waitFor({ timeout: kTimeoutMs });
    assert.equal(await drawer.getByLabel("Si existe conflicto:").inputValue(), "skip");
    await drawer.getByRole("button", { name: "Cerrar" }).click();
    await drawer.waitFor({ state: "detached", timeout: kTimeoutMs });
  });
});
