// The keyboard while a dialog is open, and Alt+Enter in the list, over drive
// T:: the delete confirmation keeps the focus and every key to itself (Tab
// stays in it, Enter acts on its focused button, Escape closes it without
// deleting), the bulk rename and the disk usage close on Escape, and
// Alt+Enter asks for the properties without opening anything.
import assert from "node:assert/strict";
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
} from "./harness.mjs";

const kTimeoutMs = 15_000;

const row = (page, path) => page.locator(`[data-testid="pane-left"] [data-path="${path.replace(/\\/g, "\\\\")}"]`);

describe("keys with a dialog open, and Alt+Enter", () => {
  let fixture;
  let bridge;
  let browser;
  let page;

  const calls = (command) => bridge.calls(command);
  const disk = (...parts) => join(fixture.root, ...parts);
  const path = () => page.getByTestId("pane-path-left").textContent();
  // Where the focus is: inside the dialog of that test id, or the tag and
  // test id of the element that holds it.
  const focusIn = (testId) =>
    page.evaluate((id) => {
      const active = document.activeElement;
      if (active?.closest(`[data-testid="${id}"]`)) return "dialog";
      return `${active?.tagName} ${active?.closest("[data-testid]")?.getAttribute("data-testid")}`;
    }, testId);
  const focusedText = () => page.evaluate(() => document.activeElement?.textContent ?? "");

  async function select(...paths) {
    await row(page, paths[0]).click();
    for (const other of paths.slice(1)) await row(page, other).click({ modifiers: ["Control"] });
  }

  before(async () => {
    fixture = await makeFixture(
      {
        "obra/Carpeta/dentro.txt": "dentro",
        "obra/informe.txt": "informe",
        "obra/notas.txt": "notas",
      },
      { privateHome: true },
    );
    // No session bus: the properties window has no file manager to ask.
    bridge = await startBridge([], { ...fixture.drives, DBUS_SESSION_BUS_ADDRESS: `unix:path=${disk("no-bus")}` });
    browser = await openBrowser();
    page = browser.page;
    await page.setViewportSize({ width: 1220, height: 760 });
    await page.goto(bridge.url);
    await openFolder(page, "T:\\obra");
  });

  afterEach((t) => closeWhatIsLeftOpen(t, page, bridge.url));

  after(async () => {
    await browser?.close();
    await bridge?.stop();
    await fixture?.remove();
  });

  test("the delete confirmation keeps Tab, Enter, the shortcuts and the arrows to itself", async () => {
    await select("T:\\obra\\Carpeta");
    await page.keyboard.press("Delete");
    const dialog = page.getByTestId("delete-dialog");
    await dialog.waitFor({ timeout: kTimeoutMs });
    await eventually(async () => (await focusIn("delete-dialog")) === "dialog", "the focus is in the dialog");
    assert.equal(await focusedText(), "Mover a Papelera");

    // Tab cycles through the dialog's two buttons, never out to the list.
    for (const expected of ["Cancelar", "Mover a Papelera", "Cancelar"]) {
      await page.keyboard.press("Tab");
      assert.equal(await focusIn("delete-dialog"), "dialog");
      assert.equal(await focusedText(), expected);
    }
    // Shortcuts and list keys do not reach what lies behind.
    for (const key of ["F2", "ArrowDown", "Control+k", "Alt+Enter", "Backspace"]) await page.keyboard.press(key);
    assert.equal(await page.getByTestId("name-dialog").count(), 0);
    assert.equal(await page.getByTestId("command-palette").count(), 0);
    assert.equal((await calls("show_properties")).length, 0);
    assert.equal(await row(page, "T:\\obra\\Carpeta").getAttribute("data-selected"), "true");

    // Enter on the focused "Cancelar" closes without deleting and without
    // entering the folder selected behind.
    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal(await path(), "T:\\obra");
    assert.equal((await calls("delete_entries")).length, 0);
    assert.ok(await exists(disk("obra", "Carpeta", "dentro.txt")));

    // Escape closes it without deleting.
    await select("T:\\obra\\notas.txt");
    await page.keyboard.press("Delete");
    await dialog.waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    assert.equal((await calls("delete_entries")).length, 0);
    assert.equal((await calls("open_entry")).length, 0);

    // Enter on the focused confirm button deletes.
    await page.keyboard.press("Delete");
    await dialog.waitFor({ timeout: kTimeoutMs });
    await page.keyboard.press("Enter");
    await dialog.waitFor({ state: "detached", timeout: kTimeoutMs });
    await eventually(async () => !(await exists(disk("obra", "notas.txt"))), "notas.txt went to the Trash");
    assert.deepEqual(
      (await calls("delete_entries")).map((call) => call.args),
      [{ paths: ["T:\\obra\\notas.txt"], permanent: false }],
    );
  });

  test("the bulk rename and the disk usage take the focus and close on Escape", async () => {
    const menus = [
      // The menu of the list's free area, below the rows.
      { testId: "disk-usage", item: "Analizar espacio de carpeta", open: () => page.getByTestId("entries-left").click({ button: "right", position: { x: 200, y: 300 } }) },
      { testId: "bulk-rename", item: "Renombrar lote (2)", open: () => row(page, "T:\\obra\\informe.txt").click({ button: "right" }) },
    ];
    for (const { testId, item, open } of menus) {
      await select("T:\\obra\\informe.txt", "T:\\obra\\Carpeta");
      await open();
      await page.getByRole("menuitem", { name: item }).click();
      await page.getByTestId(testId).waitFor({ timeout: kTimeoutMs });
      await eventually(async () => (await focusIn(testId)) === "dialog", `the focus is in ${testId}`);
      await page.keyboard.press("Tab");
      assert.equal(await focusIn(testId), "dialog");
      await page.keyboard.press("Escape");
      await page.getByTestId(testId).waitFor({ state: "detached", timeout: kTimeoutMs });
    }
    assert.equal(await path(), "T:\\obra");
  });

  test("Alt+Enter asks for the properties only; the menu's Propiedades shows their failure", async () => {
    for (const target of ["T:\\obra\\Carpeta", "T:\\obra\\informe.txt"]) {
      await select(target);
      await page.keyboard.press("Alt+Enter");
      await eventually(
        async () => (await calls("show_properties")).some((call) => call.args.path === target),
        `the properties of ${target} are asked for`,
      );
    }
    assert.equal(await path(), "T:\\obra", "the folder was not entered");
    assert.equal((await calls("open_entry")).length, 0, "the file was not opened");
    const propertiesToasts = page.getByTestId("toast").filter({ hasText: "propiedades" });
    assert.equal(await propertiesToasts.count(), 0, "Alt+Enter's failure is ignored");

    await row(page, "T:\\obra\\informe.txt").click({ button: "right" });
    await page.getByRole("menuitem", { name: "Propiedades de Windows" }).click();
    await toastWith(page, "Error al abrir propiedades: Ningún administrador de archivos ofrece una ventana de propiedades");
    assert.doesNotMatch(await page.getByTestId("toast").first().textContent(), /0x8/);
  });
});
