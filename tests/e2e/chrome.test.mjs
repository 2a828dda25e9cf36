// The window around the panes, as a user works it over drive T:: the title
// bar and its menus, the sidebar, theme and accent, the keyboard shortcuts,
// the name and delete dialogs with their toasts, and the home page.
import assert from "node:assert/strict";
import { mkdir, readdir } from "node:fs/promises";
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

// A pinned home entry and a recent item as the page stores them.
const pin = (name, path, isDir, pinnedAt) => ({
  id: `hpin-${name}`,
  name,
  path,
  is_dir: isDir,
  extension: isDir ? "" : name.slice(name.lastIndexOf(".") + 1),
  category: isDir ? "folder" : "document",
  pinned_at: pinnedAt,
});

const recent = (name, path, isDir, ago) => ({
  entry: {
    name,
    path,
    is_dir: isDir,
    is_symlink: false,
    is_hidden: false,
    is_system: false,
    is_readonly: false,
    size: isDir ? 0 : 2048,
    modified_ms: Date.now() - ago,
    created_ms: 0,
    extension: isDir ? "" : name.slice(name.lastIndexOf(".") + 1),
    category: isDir ? "folder" : "document",
  },
  parent_dir: path.slice(0, path.lastIndexOf("\\")),
  folder_label: "obra",
  activity_ms: Date.now() - ago,
  source: "olvane-recent",
});

describe("window chrome over a fixture drive", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  async function calls(command) {
    const response = await fetch(`${bridge.origin}/test/calls`, { headers: { Authorization: `Bearer ${bridge.token}` } });
    return (await response.json()).filter((call) => call.command === command);
  }

  const shot = (name) => page.screenshot({ path: join(kArtifacts, `chrome-${name}.png`) });

  before(async () => {
    fixture = await makeFixture(
      {
        "obra/informe.final.pdf": "%PDF-1.4",
        "obra/notas.txt": "hola",
        "obra/borrar.txt": "adiós",
        "obra/papelera.txt": "a la papelera",
        "obra/Planos/": "",
      },
      { privateHome: true },
    );
    await mkdir(kArtifacts, { recursive: true });
    bridge = await startBridge([], fixture.drives);
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    // A saved home page: three pins and two recent items.
    await page.addInitScript(
      ({ pins, recents }) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        localStorage.setItem("olvane_prefs_v1", JSON.stringify({ homePinnedEntries: pins, recentUsedItems: recents }));
      },
      {
        pins: [
          pin("Planos", "T:\\obra\\Planos", true, Date.now() - kDay),
          pin("informe.final.pdf", "T:\\obra\\informe.final.pdf", false, Date.now() - 2 * kDay),
          pin("Canción única.mp3", "T:\\música\\Canción única.mp3", false, Date.now() - 3 * kDay),
        ],
        recents: [
          recent("notas.txt", "T:\\obra\\notas.txt", false, 5 * 60_000),
          recent("obra", "T:\\obra", true, 26 * 3600_000),
        ],
      },
    );
    await page.goto(bridge.url);
    await waitForPath(page, "olvane://home");
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("the home page lists pins and recent items and filters them by folded words", async () => {
    const home = page.getByTestId("home-left");
    await home.getByText("Arrastra o ancla").waitFor({ timeout: kTimeoutMs });
    const pins = () => home.locator("[data-pin]:visible").evaluateAll((cards) => cards.map((c) => c.getAttribute("data-pin")));
    assert.deepEqual(await pins(), ["T:\\obra\\Planos", "T:\\obra\\informe.final.pdf", "T:\\música\\Canción única.mp3"]);
    const recents = () => home.locator("[data-recent]:visible").evaluateAll((rows) => rows.map((r) => r.textContent));
    const shown = await recents();
    assert.equal(shown.length, 2);
    assert.match(shown[0], /notas\.txt.*Hace 5 min/);
    assert.match(shown[1], /obra.*Ayer/);
    await shot("home-dark");

    const field = page.getByTestId("toolbar-left").getByRole("textbox");
    await field.fill("CANCION musica");
    await eventually(async () => (await pins()).length === 1, "one pin left");
    assert.deepEqual(await pins(), ["T:\\música\\Canción única.mp3"]);
    assert.equal(await home.getByText("Arrastra o ancla").count(), 0, "the placeholder hides while filtering");
    await field.fill("nada parecido");
    await home.getByText("Ningún anclado coincide con tu búsqueda").waitFor({ timeout: kTimeoutMs });
    await home.getByText("Sin archivos ni carpetas recientes para ese filtro").waitFor({ timeout: kTimeoutMs });
    await field.fill("");

    await home.getByRole("button", { name: "Carpetas", exact: true }).click();
    await eventually(async () => (await recents()).length === 1, "only the folder");
    await home.getByRole("button", { name: "Todos", exact: true }).click();

    // A row's actions are there while the pointer is over it.
    const row = home.locator('[data-recent="T:\\\\obra\\\\notas.txt"]');
    const pinButton = row.getByRole("button", { name: "Anclar en Inicio" });
    assert.equal(await pinButton.count(), 0);
    await row.hover();
    await pinButton.click();
    await eventually(async () => (await pins()).includes("T:\\obra\\notas.txt"), "pinned from its row");
    const card = home.locator('[data-pin="T:\\\\obra\\\\notas.txt"]');
    await card.hover();
    await card.getByRole("button", { name: "Quitar de Anclados" }).click();
    await eventually(async () => !(await pins()).includes("T:\\obra\\notas.txt"), "unpinned from its card");
  });

  test("the home page pins what the choosers answer and nothing on cancel", async () => {
    const home = page.getByTestId("home-left");
    const pins = () => home.locator("[data-pin]:visible").evaluateAll((cards) => cards.map((c) => c.getAttribute("data-pin")));
    const before = await pins();
    await bridge.queuePick(null);
    await home.getByRole("button", { name: "Carpeta", exact: true }).click();
    await eventually(async () => (await calls("pick_folder")).length === 1, "the folder chooser asked");
    assert.deepEqual(await pins(), before, "a cancelled chooser pins nothing");

    await bridge.queuePick("T:\\obra");
    await home.getByRole("button", { name: "Carpeta", exact: true }).click();
    await eventually(async () => (await pins()).includes("T:\\obra"), "the chosen folder pinned");
    await bridge.queuePick("T:\\obra\\notas.txt");
    await home.getByRole("button", { name: "Archivo", exact: true }).click();
    await eventually(async () => (await pins()).includes("T:\\obra\\notas.txt"), "the chosen file pinned");
  });

  test("the sidebar goes to the fixture drive and marks it active", async () => {
    const drive = page.getByTestId("drive-T:");
    await drive.waitFor({ timeout: kTimeoutMs });
    assert.match(await drive.textContent(), /Disco \(T:\)\d+%/);
    assert.match(await drive.locator("[title]").first().getAttribute("title"), /libres de .* · /);
    await drive.locator(".nav-item").click();
    await waitForPath(page, "T:\\");
    assert.match(await drive.locator(".nav-item").getAttribute("class"), /is-active/);
    await page.getByTestId("sidebar").getByText("Inicio", { exact: true }).click();
    await waitForPath(page, "olvane://home");
    await drive.locator(".nav-item").click({ button: "middle" });
    await eventually(async () => (await page.locator('[data-testid="title-tabs"] [role="tab"]').count()) === 2, "a second tab");
    await waitForPath(page, "T:\\");
  });

  test("title bar tabs: the tab menu duplicates and closes, Ctrl+W and Ctrl+Shift+T close and reopen", async () => {
    const tabs = page.locator('[data-testid="title-tabs"] [role="tab"]');
    await tabs.nth(1).click({ button: "right" });
    await page.getByTestId("tab-menu").waitFor({ timeout: kTimeoutMs });
    await shot("tab-menu");
    await page.getByRole("menuitem", { name: "Duplicar pestaña" }).click();
    await eventually(async () => (await tabs.count()) === 3, "three tabs");
    await page.getByTestId("drag-area").click();
    await page.keyboard.press("Control+w");
    await eventually(async () => (await tabs.count()) === 2, "closed by Ctrl+W");
    await page.keyboard.press("Control+Shift+T");
    await eventually(async () => (await tabs.count()) === 3, "reopened");
    await tabs.nth(2).click({ button: "right" });
    await page.getByRole("menuitem", { name: "Cerrar pestaña" }).click();
    await tabs.nth(1).click({ button: "middle" });
    await eventually(async () => (await tabs.count()) === 1, "one tab left");
  });

  test("theme and accent: the menu stays open, the root and the window follow", async () => {
    await page.getByRole("button", { name: "Más opciones" }).click();
    const menu = page.getByTestId("more-menu");
    await menu.waitFor({ timeout: kTimeoutMs });
    await shot("more-menu-dark");
    await menu.getByText("Cambiar a tema claro").click();
    await menu.getByText("Cambiar a tema oscuro").waitFor({ timeout: kTimeoutMs });
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), false);
    await menu.getByRole("button", { name: "Acento Zafiro" }).click();
    assert.equal(await menu.isVisible(), true, "the swatch leaves the menu open");
    const root = await page.evaluate(() => ({
      accent: document.documentElement.dataset.accent,
      color: getComputedStyle(document.documentElement).getPropertyValue("--accent").trim(),
      pane: getComputedStyle(document.documentElement).getPropertyValue("--surface-pane").trim(),
    }));
    assert.deepEqual(root, { accent: "sapphire", color: "#2563eb", pane: "#fbfbfd" });
    await eventually(
      async () => (await calls("set_window_appearance")).some((call) => call.args.dark === false),
      "the window asked for the light appearance",
    );
    await shot("more-menu-light");
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached", timeout: kTimeoutMs });
    await shot("home-light");

    // "Ajustes" in the sidebar opens the same menu.
    await page.getByTestId("sidebar").getByText("Ajustes", { exact: true }).click();
    await menu.waitFor({ timeout: kTimeoutMs });
    await menu.getByText("Cambiar a tema oscuro").click();
    await menu.getByRole("button", { name: "Acento Carmesí" }).click();
    await page.keyboard.press("Escape");
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), true);
  });

  test("name dialog: new folder, rename with the stem selected, a failing rename stays open", async () => {
    await openFolder(page, "T:\\obra");
    await row(page, "T:\\obra\\notas.txt").waitFor({ timeout: kTimeoutMs });
    await page.getByTestId("pane-left").click({ position: { x: 400, y: 500 } });
    await page.keyboard.press("Control+Shift+N");
    const dialog = page.getByTestId("name-dialog");
    await dialog.getByText("Crear nueva carpeta").waitFor({ timeout: kTimeoutMs });
    const field = dialog.getByRole("textbox", { name: "Nombre" });
    await eventually(async () => (await field.evaluate((f) => [f.selectionStart, f.selectionEnd]))[1] === 13, "all selected");
    await shot("name-dialog");
    await field.fill("   ");
    assert.equal(await dialog.getByRole("button", { name: "Confirmar" }).isDisabled(), true);
    await field.fill("  Cortes  ");
    await field.press("Enter");
    await toastWith(page, "Carpeta 'Cortes' creada");
    assert.equal(await exists(join(fixture.root, "obra", "Cortes")), true);
    await row(page, "T:\\obra\\Cortes").waitFor({ timeout: kTimeoutMs });

    await row(page, "T:\\obra\\informe.final.pdf").click();
    await page.keyboard.press("F2");
    await dialog.getByText("Renombrar elemento").waitFor({ timeout: kTimeoutMs });
    await eventually(
      async () => JSON.stringify(await field.evaluate((f) => [f.selectionStart, f.selectionEnd])) === "[0,13]",
      "the stem informe.final selected",
    );
    await page.keyboard.type("notas");
    assert.equal(await field.inputValue(), "notas.pdf", "typing replaced the stem only");
    await field.fill("notas.txt");
    await page.keyboard.press("Enter");
    await page.locator('[data-testid="toast"][data-tone="error"]').first().waitFor({ timeout: kTimeoutMs });
    assert.equal(await field.inputValue(), "notas.txt", "the dialog keeps the typed text");
    assert.equal(await exists(join(fixture.root, "obra", "informe.final.pdf")), true);
    await field.fill("resumen.pdf");
    await field.press("Enter");
    await toastWith(page, "Renombrado a 'resumen.pdf'");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await exists(join(fixture.root, "obra", "resumen.pdf")), true);
    assert.equal(await exists(join(fixture.root, "obra", "informe.final.pdf")), false);
  });

  test("a new folder or file named like an entry of the folder is refused, its name selected; another case is a new name", async () => {
    await openFolder(page, "T:\\obra");
    await mkdir(join(fixture.root, "obra", ".oculta"));
    const dialog = page.getByTestId("name-dialog");
    const field = dialog.getByRole("textbox", { name: "Nombre" });
    const cases = [
      { open: "Nueva carpeta (Ctrl+Shift+N)", name: "Planos", taken: true },
      { open: "Nueva carpeta (Ctrl+Shift+N)", name: ".oculta", taken: true },
      { open: "Nuevo archivo", name: "notas.txt", taken: true },
      { open: "Nueva carpeta (Ctrl+Shift+N)", name: "planos", taken: false },
    ];
    for (const { open, name, taken } of cases) {
      await page.getByTestId("toolbar-left").getByTitle(open, { exact: true }).click();
      await field.waitFor({ timeout: kTimeoutMs });
      await field.fill(name);
      await field.press("Enter");
      if (!taken) {
        await toastWith(page, `Carpeta '${name}' creada`);
        assert.equal(await exists(join(fixture.root, "obra", name)), true, name);
        continue;
      }
      await page
        .locator('[data-testid="toast"][data-tone="error"]')
        .filter({ hasText: `Ya existe '${name}' en esta carpeta` })
        .first()
        .waitFor({ timeout: kTimeoutMs });
      await eventually(
        async () =>
          JSON.stringify(await field.evaluate((f) => [f.value, f.selectionStart, f.selectionEnd, document.activeElement === f])) ===
          JSON.stringify([name, 0, name.length, true]),
        `${name}: the dialog open with the name selected`,
      );
      assert.equal(await page.getByTestId("toast").filter({ hasText: `'${name}' cread` }).count(), 0, name);
      await field.press("Escape");
      await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    }
    assert.deepEqual(await readdir(join(fixture.root, "obra", "Planos")), [], "the folder is left as it was");
  });

  test("delete confirmation: the selection bar's Eliminar to the bin, Shift+Delete for good", async () => {
    // The folder watcher may still list the folder again after the rename and
    // drop the selection: select until the selection stays.
    const bar = page.getByTestId("selection-bar");
    await eventually(async () => {
      await row(page, "T:\\obra\\papelera.txt").click();
      await page.waitForTimeout(300);
      return /1seleccionado13 B/.test((await bar.textContent({ timeout: 1000 }).catch(() => "")) ?? "");
    }, "papelera.txt selected");
    await bar.getByRole("button", { name: "Eliminar" }).click();
    const dialog = page.getByTestId("delete-dialog");
    await dialog.getByText("¿Mover a la Papelera de reciclaje?").waitFor({ timeout: kTimeoutMs });
    await dialog.getByText("T:\\obra\\papelera.txt").waitFor({ timeout: kTimeoutMs });
    await shot("delete-dialog-bin");
    await dialog.getByRole("button", { name: "Mover a Papelera" }).click();
    await toastWith(page, "Movidos a la Papelera 1 elemento(s)");
    assert.equal(await exists(join(fixture.root, "obra", "papelera.txt")), false);
    const trash = join(fixture.home, ".local", "share", "Trash", "files");
    assert.deepEqual(await readdir(trash), ["papelera.txt"]);

    await row(page, "T:\\obra\\borrar.txt").click();
    await row(page, "T:\\obra\\notas.txt").click({ modifiers: ["Control"] });
    await page.keyboard.press("Shift+Delete");
    await dialog.getByText("Se eliminarán definitivamente 2 elementos seleccionados.").waitFor({ timeout: kTimeoutMs });
    await shot("delete-dialog-permanent");
    await dialog.getByRole("button", { name: "Cancelar" }).click();
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await exists(join(fixture.root, "obra", "borrar.txt")), true, "cancel deletes nothing");
    await page.keyboard.press("Shift+Delete");
    await dialog.getByRole("button", { name: "Eliminar definitivamente" }).click();
    await toastWith(page, "Eliminados permanentemente 2 elemento(s)");
    assert.equal(await exists(join(fixture.root, "obra", "borrar.txt")), false);
    assert.equal(await exists(join(fixture.root, "obra", "notas.txt")), false);
    assert.deepEqual(await readdir(trash), ["papelera.txt"], "nothing more went to the bin");
  });

  test("shortcuts: the sidebar, split view and the inspector; Delete in the filter box deletes a character", async () => {
    await page.keyboard.press("Control+b");
    await page.getByTestId("sidebar").waitFor({ state: "detached", timeout: kTimeoutMs });
    await page.keyboard.press("Control+b");
    await page.getByTestId("sidebar").waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").waitFor({ timeout: kTimeoutMs });
    await page.getByTitle("Arrastra desde aquí para mover la ventana (doble clic para maximizar)").getByText("Izquierdo").waitFor();
    await shot("split-view");
    await page.keyboard.press("F3");
    await page.getByTestId("pane-right").waitFor({ state: "detached", timeout: kTimeoutMs });

    await row(page, "T:\\obra\\resumen.pdf").click();
    const filter = page.getByTestId("filter-left");
    await filter.fill("resumen");
    await filter.press("Home");
    await filter.press("Delete");
    assert.equal(await filter.inputValue(), "esumen");
    assert.equal(await page.getByTestId("delete-dialog").count(), 0);
    await filter.press("Escape");
  });
});
